// The parameter table a parameter or compare document works on, its row lists and list texts,
// and the rules that fill defaults and list texts from the catalogue.
#pragma once

#include "params/parameter_catalogue.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int kRowListEntries = 180; // 540 bytes in files; the first 156 are used
constexpr int kListRows = 160;       // rows of the list texts
constexpr int kStationSlots = 255;   // station descriptions, slot n for station n (slot 0 unused)
constexpr int kStationDescriptionLength = 64;
constexpr int kCompareNameLength = 79;
constexpr int kParameterNameLength = 59;

// Widths the list pads its texts to.
constexpr int kRangeTextWidth = 14;
constexpr int kValueTextWidth = 8;

struct ParameterRow {
    std::string name;        // at most 59 characters
    std::string codeText;    // " 3-01", "10-02"
    std::string rangeText;   // padded with blanks to 14
    std::string defaultText; // padded with blanks to 8
    int32_t defaultValue = 0;
    int32_t setting = 0;     // the document's value, the drive's, or the first compared file's
    int32_t secondValue = 0; // second compared file
    int32_t thirdValue = 0;  // third compared file
};

// One entry of a row list as it is stored: the group and index bytes carry their high bit.
struct RowListEntry {
    uint8_t flag = 0; // bit 0: the row is shown (in a comparison: the row differs)
    uint8_t group = 0;
    uint8_t index = 0;

    static RowListEntry For(ParameterCode code, uint8_t flag) {
        return {flag, static_cast<uint8_t>(0x80 | code.group), static_cast<uint8_t>(0x80 | code.index)};
    }
    // A used entry names one of the 156 parameters; unused ones are three zero bytes.
    bool IsUsed() const { return (group & 0x80) != 0 && Code().IsValid(); }
    bool IsShown() const { return (flag & 1) != 0; }
    ParameterCode Code() const { return {group & 0x7F, index & 0x7F}; }
    friend bool operator==(const RowListEntry&, const RowListEntry&) = default;
};

using ParameterRowList = std::array<RowListEntry, kRowListEntries>;

// The texts the parameter list and the printout draw from, by list row.
struct ListTexts {
    std::array<std::string, kListRows> name;
    std::array<std::string, kListRows> code;
    std::array<std::string, kListRows> range;
    std::array<std::string, kListRows> defaults;
    std::array<std::string, kListRows> setting;
    std::array<std::string, kListRows> second;
    std::array<std::string, kListRows> third;
};

struct ParameterSet {
    std::array<std::array<ParameterRow, kRowsPerGroup>, kGroupCount> rows;
    int32_t modelCode = 1205; // the drive horsepower code, equal to 15-00
    uint8_t Use50HzDefaults = 1;
    // The document's row list, then the lists a comparison read from its second and third file.
    std::array<ParameterRowList, 3> rowLists{};
    ListTexts listTexts;
    std::array<std::string, 5> columnTitles; // Description, Code, Range, Default, Setting

    ParameterRow& Row(ParameterCode code) { return rows[code.group][code.index]; }
    const ParameterRow& Row(ParameterCode code) const { return rows[code.group][code.index]; }
    ParameterRowList& RowList() { return rowLists[0]; }
    const ParameterRowList& RowList() const { return rowLists[0]; }
};

using StationDescriptions = std::array<std::string, kStationSlots>;

enum class CompareMode : uint8_t {
    None = 0,
    InverterWithDefault = 1,
    FileWithFile = 2,
    FilesWithDefault = 3,
};

// The document's data beyond the header (kind, model code, frequency base and titles live in
// the DocumentHeader): everything a .vdx or .cmp file holds.
struct ParameterDocument {
    ParameterSet set;
    int parameterCount = kParameterCount; // in a comparison: the number of differing rows
    StationDescriptions stationDescriptions;
    // Comparison only.
    CompareMode compareMode = CompareMode::None;
    std::array<bool, 3> filePresent{};
    std::array<std::string, 3> fileNames; // at most 79 characters each

    bool IsComparison() const { return compareMode != CompareMode::None; }
};

std::string PadRight(std::string text, std::size_t width);

// All 156 parameters in group order, every flag set.
ParameterRowList DefaultRowList();

// Once per document window: names, code and range texts of every row, the column titles, the
// name/code/range list texts, and the default row list (all three row lists cleared first).
void SetUpCatalogue(ParameterSet& set);

// Recomputes every default from the model code and the frequency base; with resetSettings every
// setting takes its default too.
void FillDefaults(ParameterSet& set, bool resetSettings);

// The list texts of a parameter document, rows in list order; returns the number of rows listed.
// Software version, fault log and operation hours show only while a drive is linked.
int BuildListTexts(ParameterSet& set, bool driveLinked);

// A new parameter document: catalogue set up, defaults with settings, 156 rows, no comparison,
// empty station descriptions.
void ResetParameterDocument(ParameterDocument& document, int32_t modelCode, bool use50Hz);
