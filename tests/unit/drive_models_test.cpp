/*
 * Checks the drive model table against the string table, the mapping between selectable positions
 * and model codes, the tabled motor defaults, and the nameplate range check. Each model's
 * description text is rebuilt from its table fields and compared word for word. The defaults are
 * taken as tabled, even where two ratings share one motor. The nameplate check must pass every
 * model's own defaults at both frequencies, and it must refuse zero and values just above each
 * range.
 */
#include "model/res_text.h"
#include "params/drive_models.h"
#include "params/nameplate_check.h"
#include "params/parameter_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The description texts of the string table must tell the same ratings as the model table.
std::string ExpectedDescription(const DriveModel& m) {
    // Models in the upperKw set spell the motor unit "KW"; all others use "kW". The input text
    // depends on the voltage class and on the input phases.
    std::string name = ResText(m.nameId);
    const bool upperKw = m.modelCode == 205 || m.modelCode == 208 || m.modelCode == 210 ||
                         (m.modelCode >= 215 && m.modelCode <= 240) || (m.modelCode >= 420 && m.modelCode <= 475);
    std::string input = m.voltageClass == VoltageClass::V400 ? "Three-phase 380~480V +10%/-15%"
                        : m.inputPhases == InputPhases::SingleOrThree
                            ? "Single-phase or three-phase 200~240V +10%/-15%"
                            : "Three-phase 200~240V +10%/-15%";
    std::string output = m.voltageClass == VoltageClass::V400 ? "Three-phase 380-480V" : "Three-phase 200-240V";
    return name + ":\nHorsepower: " + m.horsepower + " HP\nSuitable motor capacity: " + m.motorKw +
           (upperKw ? " KW" : " kW") + "\nRated output current: " + m.outputAmps +
           " A\nRated capacity: " + m.capacityKva + " KVA\nInput voltage: " + input +
           "\nOutput voltage: " + output + "\nAllowable momentary power loss time: " +
           m.powerLossSeconds + " S";
}

TEST(DriveModels, TableAndTextsAgree) {
    // Collecting the codes in a set catches duplicates: 26 distinct codes, 12 of them in the 200 V
    // class.
    std::set<int32_t> codes;
    int class200 = 0;
    for (const DriveModel& m : DriveModels()) {
        codes.insert(m.modelCode);
        class200 += m.voltageClass == VoltageClass::V200;
        // FindModel must return a pointer to this very table entry, not to a copy.
        EXPECT_EQ(FindModel(m.modelCode), &m);
        EXPECT_EQ(ModelDescription(m.modelCode), ExpectedDescription(m)) << m.modelCode;
        // Every description text must stay within 299 characters.
        EXPECT_LE(ResText(m.descriptionId).size(), 299u);
        EXPECT_TRUE(ModelDefaults(m.modelCode).has_value()) << m.modelCode;
    }
    EXPECT_EQ(codes.size(), 26u);
    EXPECT_EQ(class200, 12);
    EXPECT_EQ(ModelName(1205), "DRV2-0P5");
    EXPECT_EQ(ModelName(415), "DRV4-015");
    EXPECT_EQ(ModelName(475), "DRV4-075");
    EXPECT_EQ(ResText(4029), "DRV2-015");
    EXPECT_EQ(FindModel(999), nullptr);
    EXPECT_EQ(ModelName(999), "");
    EXPECT_FALSE(ModelDefaults(999).has_value());
    EXPECT_FALSE(ModelDefaults(0).has_value());
}

TEST(DriveModels, SelectablePositions) {
    struct Case {
        int32_t code;
        int position;
    } cases[] = {{1205, 0}, {201, 1}, {203, 3}, {401, 4}, {403, 6}, {415, 10},
                 {425, 0},  {205, 0}, {0, 0},   {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(PositionOfCode(c.code), c.position) << c.code;
    // Position 0 is left out of the round trip because its code, 1205, also maps back to 0.
    for (int position = 1; position < kSelectableModelCount; ++position)
        EXPECT_EQ(PositionOfCode(CodeOfPosition(position)), position);
    EXPECT_EQ(CodeOfPosition(0), 1205);
    // Positions out of range, such as 11 or -1, fall back to 1205, the same as position 0.
    EXPECT_EQ(CodeOfPosition(11), 1205);
    EXPECT_EQ(CodeOfPosition(-1), 1205);
    EXPECT_EQ(CodeOfPosition(8), 408);
    // The selection's description is the one of the model at that position.
    EXPECT_EQ(FindModel(CodeOfPosition(4))->descriptionId, 4022);
    // A current model that is not offered preselects position 0, whose code is 1205.
    EXPECT_EQ(CodeOfPosition(PositionOfCode(425)), 1205);
}

TEST(DriveModels, DefaultsStandAsTabledEvenAgainstTheRatings) {
    auto m203 = *ModelDefaults(203);
    auto m215 = *ModelDefaults(215);
    // Models 203 and 215 share every motor value here except the rated current (370 against 87).
    EXPECT_EQ(m215.ratedPower, m203.ratedPower);
    EXPECT_EQ(m215.ratedSpeed60Hz, m203.ratedSpeed60Hz);
    EXPECT_EQ(m215.noLoadCurrent, m203.noLoadCurrent);
    EXPECT_EQ(m215.statorResistance, m203.statorResistance);
    EXPECT_EQ(m215.rotorResistance, m203.rotorResistance);
    EXPECT_EQ(m215.ratedCurrent, 370);
    EXPECT_EQ(m203.ratedCurrent, 87);
    EXPECT_EQ(ModelDefaults(420)->ratedPower, 110);
    EXPECT_EQ(ModelDefaults(230)->ratedPower, 225);
    EXPECT_EQ(ModelDefaults(415)->statorResistance, 300);

    struct Case {
        int32_t code;
        int32_t speed;
        const char* text;
        int32_t magnetizing;
    } cases[] = {{475, 1775, "14/17.75", 4100}, {401, 1680, "14/16.80", 7200},
                 {1205, 1710, "14/17.10", 7200}, {208, 1750, "14/17.50", 4100}};
    // Each case checks the 60 Hz rated speed, its text and the magnetizing current of one model.
    for (const Case& c : cases) {
        auto d = *ModelDefaults(c.code);
        EXPECT_EQ(d.ratedSpeed60Hz, c.speed) << c.code;
        EXPECT_EQ(d.ratedSpeedText, c.text) << c.code;
        EXPECT_EQ(d.magnetizingCurrent, c.magnetizing) << c.code;
    }
}

} // namespace

// Every model's own motor defaults pass the nameplate check, for either frequency; zero and far
// beyond the drive's ratings do not.
TEST(DriveModels, NameplateCheckTakesEveryModelsDefaultsAndRefusesNoMotor) {
    for (const DriveModel& m : DriveModels()) {
        SCOPED_TRACE(m.modelCode);
        for (bool use50Hz : {true, false}) {
            ParameterDocument doc;
            ResetParameterDocument(doc, m.modelCode, use50Hz);
            // Every model's defaults must pass at both 50 and 60 Hz.
            EXPECT_TRUE(NameplateProblems(doc.set).empty());
        }
        for (int index : {1, 2, 3, 5}) {
            // Indices 1, 2, 3 and 5 of group 0 each have a range per model: 0 is refused, the
            // range's high end is accepted, and one above it is refused.
            const ParameterCode code{0, index};
            const auto range = NameplateRangeOf(code, m.modelCode);
            ASSERT_TRUE(range.has_value());
            EXPECT_FALSE(NameplateProblem(code, 0, m.modelCode).empty());
            EXPECT_TRUE(NameplateProblem(code, range->high, m.modelCode).empty());
            EXPECT_FALSE(NameplateProblem(code, range->high + 1, m.modelCode).empty());
        }
    }
    EXPECT_FALSE(NameplateRangeOf({0, 4}, 201).has_value()); // the speed has its own range
    EXPECT_TRUE(NameplateProblem({0, 2}, 9000, 999).empty()); // no ratings known: the register bounds it
    EXPECT_FALSE(NameplateProblem({0, 2}, 0, 999).empty());
}
