/*
 * Builds and refreshes the parameter table a document works on. SetUpCatalogue fills names, code
 * and range texts from the string resources and the catalogue. FillDefaults turns each catalogue
 * rule into a default through DefaultOf, reading the set's model code and frequency base, so those
 * two must be set before it runs. BuildListTexts copies the shown rows of the first row list into
 * the list texts. ResetParameterDocument runs these steps in that order for a new document.
 */
#include "params/parameter_set.h"

#include "model/res_text.h"
#include "params/drive_models.h"

#include <cstdio>

namespace {

// A default as a number and its display text; both stay zero and empty when a rule cannot produce
// a default.
struct DefaultValue {
    int32_t value = 0;
    std::string text;
};

DefaultValue Formatted(int32_t value, ValueFormat format) { return {value, FormatValue(value, format)}; }

// Rules that need the model's rated values. The 50 Hz rated speed is a fixed pair checked before
// the lookup, so it is filled even for a model ModelDefaults does not know.
DefaultValue ModelDependent(const ParameterDef& def, int32_t modelCode, bool use50Hz) {
    if (def.defaultRule == DefaultRule::RatedSpeed && use50Hz) return {1400, "14/17.00"};
    std::optional<ModelDefaultValues> model = ModelDefaults(modelCode);
    if (!model) return {}; // an unknown model leaves these blank
    switch (def.defaultRule) {
    case DefaultRule::RatedCurrent: return Formatted(model->ratedCurrent, def.format);
    case DefaultRule::RatedPower: return Formatted(model->ratedPower, def.format);
    case DefaultRule::RatedSpeed: return {model->ratedSpeed60Hz, model->ratedSpeedText};
    case DefaultRule::NoLoadCurrent: return Formatted(model->noLoadCurrent, def.format);
    case DefaultRule::StatorResistance: return Formatted(model->statorResistance, def.format);
    case DefaultRule::RotorResistance: return Formatted(model->rotorResistance, def.format);
    case DefaultRule::MagnetizingCurrent: return Formatted(model->magnetizingCurrent, def.format);
    // Any rule not listed here gets a blank default.
    default: break;
    }
    return {};
}

// Fixed uses the catalogue's text when it has one and formats the value otherwise; FrequencyBase
// picks the 50 Hz or 60 Hz value but keeps the catalogue text for both.
DefaultValue DefaultOf(const ParameterDef& def, int32_t modelCode, bool use50Hz) {
    switch (def.defaultRule) {
    case DefaultRule::Fixed:
        return {def.defaultValue,
                def.defaultText ? def.defaultText : FormatValue(def.defaultValue, def.format)};
    case DefaultRule::FrequencyBase:
        return {use50Hz ? def.defaultValue : def.default60Hz, def.defaultText};
    case DefaultRule::VoltageClass: {
        const DriveModel* model = FindModel(modelCode);
        if (!model) return {};
        // A model FindModel does not know leaves the default blank; any class other than V200 gets
        // 4400.
        return Formatted(model->voltageClass == VoltageClass::V200 ? 2200 : 4400, def.format);
    }
    case DefaultRule::LineVoltage: {
        // Codes above 1000 are the half-horsepower models of the class in their last digits.
        int32_t rating = modelCode > 1000 ? modelCode - 1000 : modelCode;
        return Formatted(rating > 399 ? 4400 : 2200, def.format);
    }
    // The model code is shown in four digits whatever format the catalogue gives this row.
    case DefaultRule::ModelCode: return Formatted(modelCode, ValueFormat::FourDigits);
    default: return ModelDependent(def, modelCode, use50Hz);
    }
}

// Blanks one list row to the widths the list expects. This is the only place the second and third
// columns are written here, so they always end up blank.
void ClearListRow(ListTexts& texts, int row) {
    texts.name[row].clear();
    texts.code[row] = std::string(5, ' ');
    texts.range[row] = std::string(kRangeTextWidth, ' ');
    texts.defaults[row] = std::string(kValueTextWidth, ' ');
    texts.setting[row] = std::string(kValueTextWidth, ' ');
    texts.second[row] = std::string(kValueTextWidth, ' ');
    texts.third[row] = std::string(kValueTextWidth, ' ');
}

constexpr ParameterCode kHorsepowerCode{15, 0};
constexpr ParameterCode kSoftwareVersion{15, 1};

} // namespace

// Never cuts: a text already at or over the width comes back unchanged.
std::string PadRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Entries past the last parameter stay three zero bytes, so IsUsed is false for them and the list
// stops there.
ParameterRowList DefaultRowList() {
    ParameterRowList list{};
    for (int position = 0; position < kParameterCount; ++position)
        list[position] = RowListEntry::For(PositionToCode(position), 1);
    return list;
}

void SetUpCatalogue(ParameterSet& set) {
    for (int i = 0; i < 5; ++i) set.columnTitles[i] = LoadString(kColumnTitleBase + i, 80);
    for (int position = 0; position < kParameterCount; ++position) {
        const ParameterDef& def = ParameterCatalogue()[position];
        ParameterRow& row = set.Row(def.code);
        row.name = LoadString(kParameterNameBase + position, kParameterNameLength + 1);
        row.codeText = CodeText(def.code);
        row.rangeText = PadRight(def.rangeText, kRangeTextWidth);
        // These first list texts follow catalogue order; BuildListTexts later rewrites them in
        // row-list order.
        set.listTexts.name[position] = row.name;
        set.listTexts.code[position] = row.codeText;
        set.listTexts.range[position] = row.rangeText;
    }
    // The comparison lists are emptied too, so only the first list holds entries afterwards.
    for (ParameterRowList& list : set.rowLists) list = ParameterRowList{};
    set.RowList() = DefaultRowList();
}

void FillDefaults(ParameterSet& set, bool resetSettings) {
    for (const ParameterDef& def : ParameterCatalogue()) {
        DefaultValue value = DefaultOf(def, set.modelCode, set.Use50HzDefaults != 0);
        ParameterRow& row = set.Row(def.code);
        row.defaultValue = value.value;
        row.defaultText = PadRight(value.text, kValueTextWidth);
        // Without resetSettings, settings keep their values and only the defaults follow the new
        // model or frequency base.
        if (resetSettings) row.setting = value.value;
    }
}

// List row n is the n-th used and shown entry of the row list, so hidden rows leave no gap.
int BuildListTexts(ParameterSet& set, bool driveLinked) {
    ListTexts& texts = set.listTexts;
    int listed = 0;
    for (const RowListEntry& entry : set.RowList()) {
        // The cap keeps the write index inside the kListRows-sized text arrays.
        if (listed == kListRows) break;
        if (!entry.IsUsed() || !entry.IsShown()) continue;
        ParameterCode code = entry.Code();
        ParameterRow& row = set.Row(code);
        std::string settingText;
        if (code == kHorsepowerCode) {
            // 15-00 always equals its default: the drive or file decides the model.
            settingText = FormatValue(row.setting, ValueFormat::FourDigits);
            // The default is overwritten from the setting on every build, so 15-00 never shows as
            // differing from its default.
            row.defaultValue = row.setting;
            row.defaultText = PadRight(settingText, kValueTextWidth);
        } else if (code.group == 15 && code.index >= 1 && code.index <= 4) {
            // Version, fault log and hours mean something only as a linked drive reports them.
            if (driveLinked)
                settingText = FormatValue(row.setting, code == kSoftwareVersion
                                                           ? ValueFormat::Decimal2
                                                           : ValueFormat::Integer);
        } else {
            settingText = FormatValue(row.setting, FormatOf(code));
        }
        // Clearing first drops texts that an earlier build left in this row.
        ClearListRow(texts, listed);
        texts.name[listed] = row.name;
        texts.code[listed] = row.codeText;
        texts.range[listed] = row.rangeText;
        texts.defaults[listed] = row.defaultText;
        texts.setting[listed] = PadRight(settingText, kValueTextWidth);
        ++listed;
    }
    // Rows past the last one listed are blanked so a shorter list shows no leftover rows.
    for (int row = listed; row < kListRows; ++row) ClearListRow(texts, row);
    return listed;
}

void ResetParameterDocument(ParameterDocument& document, int32_t modelCode, bool use50Hz) {
    ParameterSet& set = document.set;
    SetUpCatalogue(set);
    set.modelCode = modelCode;
    set.Use50HzDefaults = use50Hz ? 1 : 0;
    for (auto& group : set.rows)
        for (ParameterRow& row : group) row.setting = row.secondValue = row.thirdValue = 0;
    FillDefaults(set, true);
    document.parameterCount = kParameterCount;
    document.compareMode = CompareMode::None;
    document.filePresent = {};
    for (std::string& name : document.fileNames) name.clear();
    for (std::string& slot : document.stationDescriptions) slot.clear();
}
