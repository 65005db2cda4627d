/*
 * Holds the fixed model tables and answers lookups by model code. kModels holds the string ids and
 * ratings, kSelectable the codes offered for selection, and kDefaults the motor defaults. Lookups
 * scan linearly. An unknown code yields null, nullopt, an empty string or position 0. Position and
 * code conversions use kSelectable alone, so a model missing from it maps to position 0.
 */
#include "params/drive_models.h"

#include "model/res_text.h"

#include <cstdio>

namespace {

using enum VoltageClass;
using enum InputPhases;

// Each entry gives the code, voltage class, name and description string ids, then the ratings as
// text, the input phases and the last rating text, in DriveModel's field order.
const std::array<DriveModel, kDriveModelCount> kModels = {{
    {1205, V200, 4001, 4015, "0.5", "0.4", "3.1", "1.2", SingleOrThree, "1.0"},
    {201, V200, 4002, 4016, "1", "0.75", "4.5", "1.7", SingleOrThree, "1.0"},
    {202, V200, 4003, 4017, "2", "1.5", "7.5", "2.9", SingleOrThree, "2.0"},
    {203, V200, 4004, 4018, "3", "2.2", "10.5", "4.0", SingleOrThree, "2.0"},
    {205, V200, 4005, 4019, "5", "3.7", "17.5", "6.7", Three, "2.0"},
    {208, V200, 4006, 4020, "7.5", "5.5", "26", "9.9", Three, "2.0"},
    {210, V200, 4007, 4021, "10", "7.5", "35", "13.3", Three, "2.0"},
    {401, V400, 4008, 4022, "1", "0.75", "2.3", "1.7", Three, "1.0"},
    {402, V400, 4009, 4023, "2", "1.5", "3.8", "2.9", Three, "1.0"},
    {403, V400, 4010, 4024, "3", "2.2", "5.2", "4.0", Three, "2.0"},
    {405, V400, 4011, 4025, "5", "3.7", "8.8", "6.7", Three, "2.0"},
    {408, V400, 4012, 4026, "7.5", "5.5", "13", "9.9", Three, "2.0"},
    {410, V400, 4013, 4027, "10", "7.5", "17.5", "13.3", Three, "2.0"},
    {415, V400, 4014, 4028, "15", "11", "25", "19.1", Three, "2.0"},
    {215, V200, 4029, 4041, "15", "11", "48", "20.6", Three, "2.0"},
    {220, V200, 4030, 4042, "20", "15", "64", "27.4", Three, "2.0"},
    {225, V200, 4031, 4043, "25", "18.5", "80", "34", Three, "2.0"},
    {230, V200, 4032, 4044, "30", "22", "96", "41", Three, "2.0"},
    {240, V200, 4033, 4045, "40", "30", "130", "54", Three, "2.0"},
    {420, V400, 4034, 4046, "20", "15", "32", "27.4", Three, "2.0"},
    {425, V400, 4035, 4047, "25", "18.5", "40", "34", Three, "2.0"},
    {430, V400, 4036, 4048, "30", "22", "48", "41", Three, "2.0"},
    {440, V400, 4037, 4049, "40", "30", "64", "54", Three, "2.0"},
    {450, V400, 4038, 4050, "50", "37", "80", "68", Three, "2.0"},
    {460, V400, 4039, 4051, "60", "45", "96", "82", Three, "2.0"},
    {475, V400, 4040, 4052, "75", "55", "128", "110", Three, "2.0"},
}};

// The order here is the list order of the model selection, and position 0 holds 1205, the fallback
// code.
const std::array<int32_t, kSelectableModelCount> kSelectable = {1205, 201, 202, 203, 401, 402,
                                                                 403,  405, 408, 410, 415};

// Fields come in the order ModelDefaultValues takes them, already scaled as the parameters store
// them.
struct DefaultsRow {
    int32_t modelCode;
    int32_t ratedCurrent, ratedPower, ratedSpeed60Hz, noLoadCurrent;
    int32_t statorResistance, rotorResistance, magnetizingCurrent;
};

// These stand as the drives ship them, also where they do not follow the ratings (215 copies
// 203's motor, 420 takes 415's power, 230 takes 22.5 kW, 415's stator resistance is 300).
const DefaultsRow kDefaults[] = {
    {1205, 19, 4, 1710, 10, 200, 200, 7200},    {201, 34, 8, 1680, 17, 380, 300, 7200},
    {202, 61, 15, 1720, 31, 300, 280, 7200},    {203, 87, 22, 1735, 44, 280, 240, 4100},
    {205, 135, 37, 1745, 68, 260, 200, 4100},   {208, 200, 55, 1750, 100, 240, 160, 4100},
    {210, 260, 75, 1750, 130, 220, 150, 4100},  {215, 370, 22, 1735, 44, 280, 240, 4100},
    {220, 500, 150, 1760, 250, 180, 130, 4100}, {225, 630, 185, 1760, 400, 180, 130, 4100},
    {230, 730, 225, 1765, 480, 180, 130, 4100}, {240, 980, 300, 1760, 650, 180, 130, 4100},
    {401, 16, 8, 1680, 8, 380, 300, 7200},      {402, 30, 15, 1715, 15, 300, 280, 7200},
    {403, 43, 22, 1735, 22, 280, 240, 4100},    {405, 68, 37, 1745, 34, 260, 200, 4100},
    {408, 100, 55, 1750, 50, 240, 160, 4100},   {410, 125, 75, 1750, 63, 220, 150, 4100},
    {415, 183, 110, 1760, 92, 300, 140, 4100},  {420, 250, 110, 1760, 125, 180, 130, 4100},
    {425, 360, 185, 1765, 125, 180, 130, 4100}, {430, 365, 220, 1760, 240, 180, 130, 4100},
    {440, 490, 300, 1760, 240, 180, 130, 4100}, {450, 720, 370, 1760, 360, 180, 130, 4100},
    {460, 730, 450, 1760, 360, 180, 130, 4100}, {475, 1080, 550, 1775, 540, 180, 130, 4100},
};

} // namespace

const std::array<DriveModel, kDriveModelCount>& DriveModels() { return kModels; }

const DriveModel* FindModel(int32_t modelCode) {
    // Each code appears once in kModels, so the first match is the only one.
    for (const DriveModel& model : kModels)
        if (model.modelCode == modelCode) return &model;
    return nullptr;
}

const std::array<int32_t, kSelectableModelCount>& SelectableModels() { return kSelectable; }

int PositionOfCode(int32_t modelCode) {
    // An unknown code maps to position 0, the same position as 1205.
    for (int position = 0; position < kSelectableModelCount; ++position)
        if (kSelectable[position] == modelCode) return position;
    return 0;
}

int32_t CodeOfPosition(int position) {
    // Position 0 also takes this branch and yields kFallbackModelCode, which equals
    // kSelectable[0]. Negative positions and positions past the end give the same code.
    if (position < 1 || position >= kSelectableModelCount) return kFallbackModelCode;
    return kSelectable[position];
}

std::optional<ModelDefaultValues> ModelDefaults(int32_t modelCode) {
    for (const DefaultsRow& row : kDefaults) {
        if (row.modelCode != modelCode) continue;
        char speed[32];
        // ratedSpeed60Hz carries two decimals: for example, 1710 splits into 17 and 10, which
        // prints as "14/17.10".
        std::snprintf(speed, sizeof speed, "14/%d.%02d", row.ratedSpeed60Hz / 100,
                      row.ratedSpeed60Hz % 100);
        // speed becomes the std::string member, so the text outlives the local buffer.
        return ModelDefaultValues{row.ratedCurrent,     row.ratedPower,      row.ratedSpeed60Hz,
                                  row.noLoadCurrent,    row.statorResistance, row.rotorResistance,
                                  row.magnetizingCurrent, speed};
    }
    return std::nullopt;
}

std::string ModelName(int32_t modelCode) {
    const DriveModel* model = FindModel(modelCode);
    // An unknown code returns empty without calling LoadString.
    return model ? LoadString(model->nameId, 80) : std::string();
}

std::string ModelDescription(int32_t modelCode) {
    const DriveModel* model = FindModel(modelCode);
    return model ? LoadString(model->descriptionId, 300) : std::string();
}
