/*
 * Builds and lists parameter comparisons. CompareParameterFiles loads up to three files into a
 * copy of the document, fills in defaults when comparing against them, and calls FlagDifferences,
 * which rebuilds the row list with each row's flag. BuildCompareTexts then walks that list to fill
 * the visible rows. The caller's document is replaced only after every step has succeeded, so any
 * failure leaves it as it was.
 */
#include "params/comparison.h"

#include "model/parameter_file.h"

#include <filesystem>
#include <memory>

namespace {

constexpr ParameterCode kHorsepowerCode{15, 0};
constexpr ParameterCode kSoftwareVersion{15, 1};

bool RowDiffers(const ParameterRow& row, CompareMode mode, const std::array<bool, 3>& present) {
    switch (mode) {
    // setting holds the drive's or the first file's value, secondValue the second file's and
    // thirdValue the third's. FilesWithDefault checks only present columns, so an absent file's
    // zeros never count.
    case CompareMode::InverterWithDefault: return row.setting != row.defaultValue;
    case CompareMode::FileWithFile: return row.setting != row.secondValue;
    case CompareMode::FilesWithDefault:
        return (present[0] && row.setting != row.defaultValue) ||
               (present[1] && row.secondValue != row.defaultValue) ||
               (present[2] && row.thirdValue != row.defaultValue);
    case CompareMode::None: break;
    }
    // None flags nothing.
    return false;
}

std::string CompareValueText(ParameterCode code, int32_t value) {
    std::string text;
    // Code 15-00 prints as a plain integer and a zero 15-01 as blank, instead of in their usual
    // formats.
    if (code == kHorsepowerCode)
        text = FormatValue(value, ValueFormat::Integer);
    else if (code == kSoftwareVersion && value == 0)
        text.clear();
    else
        text = FormatValue(value, FormatOf(code));
    // Every value text is padded to kValueTextWidth so the columns line up.
    return PadRight(text, kValueTextWidth);
}

} // namespace

int FlagDifferences(ParameterDocument& document) {
    ParameterRowList& list = document.set.RowList();
    // Clearing first keeps entries from an earlier compare from surviving.
    list = ParameterRowList{};
    int flagged = 0;
    for (int position = 0; position < kParameterCount; ++position) {
        ParameterCode code = PositionToCode(position);
        bool differs = RowDiffers(document.set.Row(code), document.compareMode, document.filePresent);
        // Every position gets an entry, with 1 when its row differs and 0 when not.
        list[position] = RowListEntry::For(code, differs ? 1 : 0);
        flagged += differs ? 1 : 0;
    }
    document.parameterCount = flagged;
    return flagged;
}

int BuildCompareTexts(ParameterSet& set, CompareMode mode, const std::array<bool, 3>& filePresent) {
    ListTexts& texts = set.listTexts;
    const std::string blank(kValueTextWidth, ' ');
    // The drive's column is always there; a file's only when it was compared.
    const bool shown[3] = {mode == CompareMode::InverterWithDefault || filePresent[0],
                           mode != CompareMode::InverterWithDefault && filePresent[1],
                           mode == CompareMode::FilesWithDefault && filePresent[2]};
    // listed counts only the rows that received texts.
    int listed = 0;
    for (const RowListEntry& entry : set.RowList()) {
        // Flagged rows past kListRows are dropped. Unused or hidden entries are skipped without
        // taking a slot.
        if (listed == kListRows) break;
        if (!entry.IsUsed() || !entry.IsShown()) continue;
        ParameterCode code = entry.Code();
        const ParameterRow& row = set.Row(code);
        texts.name[listed] = row.name;
        texts.code[listed] = row.codeText;
        texts.range[listed] = row.rangeText;
        texts.defaults[listed] = row.defaultText;
        texts.setting[listed] = shown[0] ? CompareValueText(code, row.setting) : blank;
        texts.second[listed] = shown[1] ? CompareValueText(code, row.secondValue) : blank;
        texts.third[listed] = shown[2] ? CompareValueText(code, row.thirdValue) : blank;
        ++listed;
    }
    // Slots after the last listed row are blanked, so texts from an earlier, longer list do not
    // remain.
    for (int row = listed; row < kListRows; ++row) {
        texts.name[row].clear();
        texts.code[row] = std::string(5, ' ');
        texts.range[row] = std::string(kRangeTextWidth, ' ');
        texts.defaults[row] = blank;
        texts.setting[row] = blank;
        texts.second[row] = blank;
        texts.third[row] = blank;
    }
    return listed;
}

FileComparisonResult CompareParameterFiles(ParameterDocument& document, CompareMode mode,
                                           const std::array<std::string, 3>& paths,
                                           int32_t modelCode, bool use50Hz) {
    FileComparisonResult result;
    // Working on a copy lets every failure return with the caller's document untouched.
    auto fresh = std::make_unique<ParameterDocument>(document);
    ParameterSet& set = fresh->set;
    // Values and row lists are zeroed so that an absent file contributes zeros and the copied
    // document's rows do not carry into the comparison.
    for (auto& group : set.rows)
        for (ParameterRow& row : group) row.setting = row.secondValue = row.thirdValue = 0;
    for (ParameterRowList& list : set.rowLists) list = ParameterRowList{};
    fresh->compareMode = mode;
    // FileWithFile reads only paths 0 and 1, and path 2 is marked absent.
    const int files = mode == CompareMode::FileWithFile ? 2 : 3;
    for (int k = 0; k < 3; ++k) {
        bool present = k < files && !paths[k].empty();
        fresh->filePresent[k] = present;
        fresh->fileNames[k].clear();
        if (!present) continue;
        // File k is loaded into value column k + 1, that is 1..3.
        CompareSourceResult source = LoadCompareSource(set, k + 1, paths[k]);
        if (!source.ok) {
            result.ok = false;
            result.failedFile = k + 1;
            result.messageId = source.messageId;
            result.captionId = source.captionId;
            return result;
        }
        result.converted = result.converted || source.converted;
        std::string title = std::filesystem::path(paths[k]).filename().string();
        // File names longer than kCompareNameLength are cut to that length.
        if (title.size() > static_cast<std::size_t>(kCompareNameLength)) title.resize(kCompareNameLength);
        fresh->fileNames[k] = title;
    }
    // If only the second path is given, failedFile is 1; if only the first, 2. messageId stays 0
    // here.
    if (mode == CompareMode::FileWithFile && !(fresh->filePresent[0] && fresh->filePresent[1])) {
        result.ok = false;
        result.failedFile = fresh->filePresent[0] ? 2 : 1;
        return result;
    }
    if (mode == CompareMode::FilesWithDefault) {
        if (!(fresh->filePresent[0] || fresh->filePresent[1] || fresh->filePresent[2])) {
            result.ok = false;
            result.failedFile = 1;
            return result;
        }
        // The defaults depend on the model and the 50 Hz choice, so both are set before
        // FillDefaults.
        set.modelCode = modelCode;
        set.Use50HzDefaults = use50Hz ? 1 : 0;
        FillDefaults(set, false);
    }
    FlagDifferences(*fresh);
    // The flagged copy replaces the document only at this point.
    document = std::move(*fresh);
    return result;
}
