/*
 * Reads and writes parameter files and comparison files as byte streams: a 14-byte header, digit
 * fields, a row list of three-byte entries and one or three columns of packed five-digit values.
 * Reading builds a copy of the document and replaces the caller's objects only at the end,
 * collecting a text note for each field or value that will be written back differently from how it
 * was read. Row lists of versions 100, 110 and 120 are widened by inserting rows at fixed points.
 * Compare sources load one column of a comparison set from a plain parameter file.
 */
#include "model/parameter_file.h"

#include "model/document_file.h"
#include "model/text_stream.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The two rows that ApplyValueCorrections checks after each column is read.
constexpr ParameterCode kBrakeLevel{3, 11};
constexpr ParameterCode kEncoderRatio{5, 10};

// Column 1 is the setting and 2 the second value; any other number falls to the third value, so
// callers keep column within 1..3.
int32_t& Column(ParameterRow& row, int column) {
    return column == 1 ? row.setting : column == 2 ? row.secondValue : row.thirdValue;
}

int32_t ColumnValue(const ParameterRow& row, int column) {
    return column == 1 ? row.setting : column == 2 ? row.secondValue : row.thirdValue;
}

const char* ColumnName(int column) {
    return column == 1 ? "setting" : column == 2 ? "second value" : "third value";
}

// Rows without a valid code are named by group and index, e.g. group 3, index 5 gives "unused row
// 3-05".
std::string RowName(int group, int index) {
    const ParameterCode code{group, index};
    char text[32];
    if (code.IsValid()) return CodeName(code);
    std::snprintf(text, sizeof text, "unused row %d-%02d", group, index);
    return text;
}

// A null list, as ReadCompareSource passes, drops the notes.
void Note(std::vector<std::string>* changes, const std::string& text) {
    if (changes) changes->push_back(text);
}

// Fills one column in group-then-row order, the same order WriteValueSet writes; correct is false
// for columns of an absent compared file, which hold zeros that must stay zeros.
void ReadValueSet(ByteReader& in, ParameterSet& set, int column, std::vector<std::string>* changes,
                  bool correct = true) {
    for (int g = 0; g < kGroupCount; ++g) {
        for (int i = 0; i < kRowsPerGroup; ++i) {
            uint8_t bytes[kPackedValueBytes];
            in.GetBytes(bytes, kPackedValueBytes);
            int32_t value = UnpackValue(bytes);
            // Digits above 9 or stray bits: the value is what the writer can give back, so that
            // a second reading finds what the first one kept.
            const auto packed = PackValue(value);
            // Example: bytes 00 0A 00 unpack to 10 × 100 = 1000, but PackValue(1000) gives 00 10
            // 00, so 1000 is kept and the difference is noted.
            if (!std::equal(packed.begin(), packed.end(), bytes)) {
                value = UnpackValue(packed.data());
                char text[160];
                std::snprintf(text, sizeof text, "%s, %s: bytes %02X %02X %02X are no packed value; read as %d",
                              RowName(g, i).c_str(), ColumnName(column), bytes[0], bytes[1], bytes[2], value);
                Note(changes, text);
            }
            Column(set.rows[g][i], column) = value;
        }
    }
    if (correct) ApplyValueCorrections(set, column, changes);
}

// One packed value per row for the given column, in the order ReadValueSet reads them.
void WriteValueSet(ByteWriter& out, const ParameterSet& set, int column) {
    for (const auto& group : set.rows)
        for (const ParameterRow& row : group) {
            auto bytes = PackValue(ColumnValue(row, column));
            out.PutBytes(bytes.data(), bytes.size());
        }
}

// Flag, group, index: the three bytes ReadRowListByVersion reads back into each entry.
void WriteRowList(ByteWriter& out, const ParameterRowList& list) {
    for (const RowListEntry& entry : list) {
        const uint8_t bytes[3] = {entry.flag, entry.group, entry.index};
        out.PutBytes(bytes, 3);
    }
}

// One part of an old row-list layout: read this many entries, then insert up to two rows that
// later versions hold at that point.
struct RowListStep {
    int read;                // entries read from the file
    ParameterCode insert[2]; // then inserted, group -1 for none
};

} // namespace

// Example: -12345 has magnitude 12345 and packs as 0x11 0x23 0x45, the sign in bit 4 of the first
// byte and one decimal digit per nibble.
std::array<uint8_t, kPackedValueBytes> PackValue(int32_t value) {
    // Only five digits fit; the drives never hold more. A negative value keeps its sign in bit 4,
    // which every reader of these files honours.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    // Higher digits are dropped: 123456 packs as 23456. The long long magnitude keeps the negation
    // of the smallest int32 from overflowing.
    int digits = static_cast<int>(magnitude % 100000);
    uint8_t sign = value < 0 ? 0x10 : 0x00;
    return {static_cast<uint8_t>(sign | (digits / 10000)),
            static_cast<uint8_t>(((digits / 1000 % 10) << 4) | (digits / 100 % 10)),
            static_cast<uint8_t>(((digits / 10 % 10) << 4) | (digits % 10))};
}

// Only the low nibble and bit 4 of the first byte are used; other bits and nibbles above 9 are
// taken as they come, which ReadValueSet's round-trip check reports.
int32_t UnpackValue(const uint8_t* bytes) {
    int32_t value = (bytes[0] & 0x0F) * 10000 + (bytes[1] >> 4) * 1000 + (bytes[1] & 0x0F) * 100 +
                    (bytes[2] >> 4) * 10 + (bytes[2] & 0x0F);
    return (bytes[0] & 0x10) ? -value : value;
}

// Built from header characters 10, 12 and 13, skipping 11: digits 1, 2, 0 there give 120.
int FileVersionOf(const char header[14]) {
    return (header[10] - '0') * 100 + (header[12] - '0') * 10 + (header[13] - '0');
}

// Returns how many rows were inserted; the caller adds that to the parameter count or treats it as
// a sign of conversion. Version 100 reads 25 + 36 + 10 + 62 + 17 = 150 entries and inserts 6 rows
// between them.
int ReadRowListByVersion(ByteReader& in, int version, uint8_t insertFlag, ParameterRowList& list) {
    static const RowListStep k100[] = {{25, {{2, 8}, {-1, 0}}},  {36, {{4, 6}, {-1, 0}}},
                                       {10, {{5, 10}, {5, 11}}}, {62, {{12, 7}, {12, 8}}},
                                       {17, {{-1, 0}, {-1, 0}}}};
    static const RowListStep k110[] = {{62, {{4, 6}, {-1, 0}}},  {10, {{5, 10}, {5, 11}}},
                                       {62, {{12, 7}, {12, 8}}}, {17, {{-1, 0}, {-1, 0}}},
                                       {4, {{-1, 0}, {-1, 0}}}};
    static const RowListStep k120[] = {{73, {{5, 10}, {5, 11}}}, {81, {{-1, 0}, {-1, 0}}},
                                       {26, {{-1, 0}, {-1, 0}}}};
    static const RowListStep kCurrent[] = {{kRowListEntries, {{-1, 0}, {-1, 0}}}};

    // Any version but 100, 110 or 120 is read as the current layout, with nothing inserted.
    const RowListStep* steps = kCurrent;
    std::size_t stepCount = 1;
    if (version == 100) steps = k100, stepCount = std::size(k100);
    else if (version == 110) steps = k110, stepCount = std::size(k110);
    else if (version == 120) steps = k120, stepCount = std::size(k120);

    // Reset so positions that no read or insert reaches keep default entries.
    list = ParameterRowList{};
    int position = 0;
    int inserted = 0;
    // Entries that fall past the end of the list are read and dropped.
    auto put = [&](RowListEntry entry) {
        if (position < kRowListEntries) list[position] = entry;
        ++position;
    };
    for (std::size_t s = 0; s < stepCount; ++s) {
        for (int i = 0; i < steps[s].read; ++i) {
            uint8_t bytes[3];
            in.GetBytes(bytes, 3);
            put({bytes[0], bytes[1], bytes[2]});
        }
        for (ParameterCode code : steps[s].insert) {
            if (code.group < 0) continue;
            put(RowListEntry::For(code, insertFlag));
            ++inserted;
        }
    }
    return inserted;
}

// Works on one column at a time, so each column of a comparison is corrected only when the caller
// asks.
void ApplyValueCorrections(ParameterSet& set, int column, std::vector<std::string>* changes) {
    char text[160];
    int32_t& brake = Column(set.Row(kBrakeLevel), column);
    if (brake > 200) {
        std::snprintf(text, sizeof text, "3-11, %s: %d is above 200; read as 50", ColumnName(column), brake);
        Note(changes, text);
        brake = 50;
    }
    int32_t& ratio = Column(set.Row(kEncoderRatio), column);
    if (ratio == 0) {
        std::snprintf(text, sizeof text, "5-10, %s: 0 read as 1000", ColumnName(column));
        Note(changes, text);
        ratio = 1000;
    }
}

// Returns false, leaving every argument untouched, unless bytes 1..5 of the header are VELDR and
// byte 0 is M (comparison) or V (parameter file). Fields are read in the order
// WriteParameterFileBody writes them.
bool ReadParameterFileBody(ByteReader& in, const char header[14], DocumentHeader& document,
                           ParameterDocument& params, ParameterLoadInfo& info) {
    const bool comparison = header[0] == 'M';
    if (std::memcmp(header + 1, "VELDR", 5) != 0 || (!comparison && header[0] != 'V')) return false;

    // Built aside so that the open document stays as it was until the whole body is read.
    auto fresh = std::make_unique<ParameterDocument>(params);
    ParameterSet& set = fresh->set;
    const int version = FileVersionOf(header);
    info = ParameterLoadInfo{};
    info.comparison = comparison;
    info.version = version;
    DocumentHeader loaded = document;

    std::vector<std::string>& changes = info.changes;
    char text[160];
    if (!comparison) {
        if (version < kCurrentFileVersion) {
            info.converted = true;
            info.noticeId = res::kStrOldParameterFile;
            info.noticeCaptionId = res::kStrMessageBox;
        }
        // A negative result from GetDigits becomes 0; only parameter files carry a model code.
        loaded.modelCode = std::max(0, in.GetDigits(4));
        if (!in.LastDigitsCanonical()) {
            std::snprintf(text, sizeof text, "model code: field written as %04d", loaded.modelCode);
            changes.push_back(text);
        }
    }
    // Files of older versions are converted (and say so); any other header is written as ours.
    const char* ours = comparison ? kCompareHeader : kParameterHeader;
    // Converted files already carry the old-file notice, so no note is added for their header.
    if (!info.converted && std::memcmp(header, ours, 14) != 0) {
        std::snprintf(text, sizeof text, "header \"%.14s\" written as \"%s\"", header, ours);
        changes.push_back(text);
    }
    fresh->parameterCount = std::max(0, in.GetDigits(3));
    const bool countCanonical = in.LastDigitsCanonical();
    if (comparison) {
        uint8_t kind = in.Get();
        // A kind byte outside 1..3 becomes FileWithFile.
        fresh->compareMode = kind >= 1 && kind <= 3 ? static_cast<CompareMode>(kind)
                                                    : CompareMode::FileWithFile;
        if (kind < 1 || kind > 3) {
            std::snprintf(text, sizeof text, "comparison kind: byte %d read as 2 (file with file)", kind);
            changes.push_back(text);
        }
        for (int k = 0; k < 3; ++k) {
            const uint8_t present = in.Get();
            fresh->filePresent[k] = present != 0;
            // Any nonzero byte marks the file present; only 0 and 1 are written back.
            if (present > 1) {
                std::snprintf(text, sizeof text, "file %d: presence byte %d written as 1", k + 1, present);
                changes.push_back(text);
            }
        }
        for (int k = 0; k < 3; ++k) {
            fresh->fileNames[k] = in.GetLine(kCompareNameLength);
            if (in.LastLineCut()) {
                std::snprintf(text, sizeof text, "name of file %d: cut to %d characters", k + 1, kCompareNameLength);
                changes.push_back(text);
            }
        }
    } else {
        fresh->compareMode = CompareMode::None;
        fresh->filePresent = {};
        for (std::string& name : fresh->fileNames) name.clear();
    }

    // A document that never had its catalogue set up gets its names, codes and ranges now.
    if (set.Row({0, 0}).codeText.empty()) SetUpCatalogue(set);
    // Inserted rows get flag 0 in comparison files and 1 in parameter files; only parameter files
    // raise their count by them.
    int inserted = ReadRowListByVersion(in, version, comparison ? 0 : 1, set.RowList());
    if (!comparison) fresh->parameterCount += inserted;
    // The field holds three digits: a count that does not fit is written as what a reader finds.
    if (fresh->parameterCount > 999) fresh->parameterCount %= 1000;
    if (!countCanonical && !info.converted) {
        std::snprintf(text, sizeof text, "parameter count: field written as %03d", fresh->parameterCount);
        changes.push_back(text);
    }

    // All three columns are zeroed first, so a parameter file, which holds only column 1, leaves
    // columns 2 and 3 at 0.
    for (auto& group : set.rows)
        for (ParameterRow& row : group) row.setting = row.secondValue = row.thirdValue = 0;
    // The column of a compared file that is not there holds zeros, not values to correct: a
    // 5-10 of 0 there stays 0, so that the file reads back as it was written.
    ReadValueSet(in, set, 1, &changes, !comparison || fresh->filePresent[0] ||
                                           fresh->compareMode == CompareMode::InverterWithDefault);
    if (comparison) {
        ReadValueSet(in, set, 2, &changes, fresh->filePresent[1]);
        ReadValueSet(in, set, 3, &changes, fresh->filePresent[2]);
    } else {
        // The note counts slots from 0, as the loop does.
        for (int slot = 0; slot < kStationSlots; ++slot) {
            fresh->stationDescriptions[slot] = in.GetLine(kStationDescriptionLength);
            if (in.LastLineCut()) {
                std::snprintf(text, sizeof text, "description of station %d: cut to %d characters", slot,
                              kStationDescriptionLength);
                changes.push_back(text);
            }
        }
    }

    // The model code and 50 Hz choice are copied into the set before FillDefaults runs.
    set.modelCode = loaded.modelCode;
    set.Use50HzDefaults = loaded.Use50HzDefaults ? 1 : 0;
    FillDefaults(set, false);

    // Only here are the caller's document and header replaced; nothing earlier writes to them.
    params = std::move(*fresh);
    document = std::move(loaded);
    return true;
}

// Writes fields in the order ReadParameterFileBody reads them: comparisons get their mode,
// presence bytes, names and three columns; parameter files the model code, column 1 and the
// station descriptions. Always returns true.
bool WriteParameterFileBody(ByteWriter& out, const DocumentHeader& header, const ParameterDocument& params) {
    const ParameterSet& set = params.set;
    if (params.IsComparison()) {
        out.PutBytes(reinterpret_cast<const uint8_t*>(kCompareHeader), 14);
        out.PutDigits(params.parameterCount, 3);
        out.Put(static_cast<uint8_t>(params.compareMode));
        for (bool present : params.filePresent) out.Put(present ? 1 : 0);
        for (const std::string& name : params.fileNames) out.PutLine(name, kCompareNameLength);
        WriteRowList(out, set.RowList());
        for (int column = 1; column <= 3; ++column) WriteValueSet(out, set, column);
    } else {
        out.PutBytes(reinterpret_cast<const uint8_t*>(kParameterHeader), 14);
        out.PutDigits(header.modelCode, 4);
        out.PutDigits(params.parameterCount, 3);
        WriteRowList(out, set.RowList());
        WriteValueSet(out, set, 1);
        for (const std::string& slot : params.stationDescriptions)
            out.PutLine(slot, kStationDescriptionLength);
    }
    return true;
}

// Reads a parameter file into one column of a comparison: its row list replaces rowLists[column -
// 1] and its values fill the column, corrected but with no notes kept. converted is true when rows
// were inserted for an older version.
CompareSourceResult ReadCompareSource(ParameterSet& set, int column, std::string_view raw) {
    CompareSourceResult refused;
    refused.ok = false;
    refused.messageId = res::kStrErrorOpeningFile;
    refused.captionId = res::kStrErrorMessage;
    if (column < 1 || column > 3) return refused;
    ByteReader in(raw);
    char header[14];
    in.GetBytes(reinterpret_cast<uint8_t*>(header), 14);
    // A file of another kind, or one that ends inside its values, would fill the column with
    // noise; it is refused like one that cannot be opened.
    if (header[0] != 'V' || std::memcmp(header + 1, "VELDR", 5) != 0) return refused;
    // Seven bytes are skipped unread.
    for (int i = 0; i < 7; ++i) in.Get(); // model code and count
    // Read into a copy so that a refused file leaves set as it was.
    auto fresh = std::make_unique<ParameterSet>(set);
    CompareSourceResult result;
    result.converted = ReadRowListByVersion(in, FileVersionOf(header), 1, fresh->rowLists[column - 1]) > 0;
    ReadValueSet(in, *fresh, column, nullptr);
    // A file that ended early is refused here and the copy is dropped.
    if (in.RanPastEnd()) return refused;
    set = std::move(*fresh);
    return result;
}

// Reads one byte past the limit, so a file larger than kMaxDocumentFileBytes shows up by its size.
CompareSourceResult LoadCompareSource(ParameterSet& set, int column, const std::string& path) {
    std::string raw;
    // A file larger than any parameter file is refused like one that cannot be opened.
    if (!ReadFileBytes(path, raw, kMaxDocumentFileBytes + 1) || raw.size() > kMaxDocumentFileBytes) {
        CompareSourceResult refused;
        refused.ok = false;
        refused.messageId = res::kStrErrorOpeningFile;
        refused.captionId = res::kStrErrorMessage;
        return refused;
    }
    return ReadCompareSource(set, column, raw);
}
