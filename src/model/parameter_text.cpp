/*
 * Converts a parameter document to and from a line-per-value text form, and lets loading choose
 * between that form and the binary one. Writing walks the used rows of each group in order, then
 * non-empty station descriptions and title fields, then lines needed only when the count, the row
 * list or an unused row's setting differs from the defaults. Reading parses every line into local
 * holders first, checks that a model line and a line for each parameter position appeared, and
 * only then builds a fresh document, so a failure leaves header and params untouched.
 * LoadParameterDocument tells the text form by its first line and hands anything else to
 * LoadDocument.
 */
#include "model/parameter_text.h"

#include "model/parameter_file.h"
#include "model/text_stream.h"
#include "params/drive_models.h"
#include "params/parameter_set.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// The title fields' names in the text, in the block's order.
constexpr const char* kTitleNames[kTitleFieldCount] = {"title", "company",  "programmer", "version",
                                                       "date",  "remark 1", "remark 2",   "remark 3"};
constexpr char kTitlePrefix[] = "print ";

// A row is used when its index is below its group's size; rows from that size up to kRowsPerGroup
// hold no parameter and appear in the text only with a non-zero setting.
bool UsedRow(int group, int index) { return index < kGroupSizes[static_cast<std::size_t>(group)]; }

// Each entry gives three bytes (flag, group, index) as two upper-case hex digits each, so a full
// list is kRowListBytes * 2 characters, the exact length FromHex demands.
std::string Hex(const ParameterRowList& list) {
    std::string out;
    char two[4];
    for (const RowListEntry& e : list)
        for (std::uint8_t b : {e.flag, e.group, e.index}) {
            std::snprintf(two, sizeof two, "%02X", b);
            out += two;
        }
    return out;
}

// Either case of hex digit is accepted, but any other length or a non-hex character returns false;
// the bytes are decoded into a local buffer first, so list is written only when the whole text is
// valid.
bool FromHex(std::string_view text, ParameterRowList& list) {
    if (text.size() != static_cast<std::size_t>(kRowListBytes) * 2) return false;
    const auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::uint8_t bytes[kRowListBytes];
    for (int i = 0; i < kRowListBytes; ++i) {
        const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    for (int k = 0; k < kRowListEntries; ++k) list[k] = {bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]};
    return true;
}

// Only blanks and tabs are trimmed; a line's trailing CR has already been removed by the caller.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "g-nn" of a row of the table: group 0..15, index 00..29.
bool RowOf(std::string_view text, int& group, int& index) {
    // Example: "3-11" has its dash at 1 and three characters from the dash on, giving group 3,
    // index 11; "3-1" (one index digit) and "123-45" (dash at 3) are rejected.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 2 || text.size() - dash != 3) return false;
    group = index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == dash) continue;
        if (text[i] < '0' || text[i] > '9') return false;
        (i < dash ? group : index) = (i < dash ? group : index) * 10 + (text[i] - '0');
    }
    // A two-digit group may not start with 0, so every row has exactly one spelling and the
    // duplicate-key check also catches a row given twice.
    if (dash == 2 && text[0] == '0') return false;
    return group < kGroupCount && index < kRowsPerGroup;
}

} // namespace

// The header must be followed by the end, CR or LF, so a longer first line that merely starts the
// same way is not taken for the text form.
bool IsParameterText(std::string_view bytes) {
    const std::string_view header = kParameterTextHeader;
    return bytes.substr(0, header.size()) == header &&
           (bytes.size() == header.size() || bytes[header.size()] == '\r' || bytes[header.size()] == '\n');
}

std::string ParameterTextBytes(const DocumentHeader& header, const ParameterDocument& params) {
    const ParameterSet& set = params.set;
    std::string out;
    const auto line = [&](const std::string& text) { out += text + "\r\n"; };
    line(kParameterTextHeader);
    const std::string model = ModelName(header.modelCode);
    // The model's name goes in a comment only when ModelName knows the code; the reader strips
    // everything after '#' from values.
    line("model = " + std::to_string(header.modelCode) + (model.empty() ? "" : "  # " + model));
    for (int g = 0; g < kGroupCount; ++g)
        for (int i = 0; i < kGroupSizes[static_cast<std::size_t>(g)]; ++i) {
            const ParameterCode code{g, i};
            line(CodeName(code) + " = " + FormatValue(set.Row(code).setting, FormatOf(code)) + "  # " +
                 ParameterName(code));
        }
    for (int slot = 0; slot < kStationSlots; ++slot)
        if (!params.stationDescriptions[static_cast<std::size_t>(slot)].empty())
            line("station " + std::to_string(slot) + " = " + params.stationDescriptions[static_cast<std::size_t>(slot)]);
    for (int f = 0; f < kTitleFieldCount; ++f)
        if (!header.title.fields[static_cast<std::size_t>(f)].empty())
            line(kTitlePrefix + std::string(kTitleNames[f]) + " = " + header.title.fields[static_cast<std::size_t>(f)]);
    if (params.parameterCount != kParameterCount) line("parameters = " + std::to_string(params.parameterCount));
    if (!(set.RowList() == DefaultRowList())) line("row list = " + Hex(set.RowList()));
    // Unused rows are written as plain integers, the format the reader parses them in, and only
    // when non-zero, since reading starts every setting at 0.
    for (int g = 0; g < kGroupCount; ++g)
        for (int i = kGroupSizes[static_cast<std::size_t>(g)]; i < kRowsPerGroup; ++i)
            if (set.rows[g][i].setting != 0)
                line(CodeName({g, i}) + " = " + std::to_string(set.rows[g][i].setting) + "  # no parameter");
    return out;
}

bool ReadParameterText(std::string_view bytes, DocumentHeader& header, ParameterDocument& params,
                       std::vector<std::string>& changes, std::string& error) {
    if (!IsParameterText(bytes)) {
        error = std::string("line 1: not \"") + kParameterTextHeader + "\"";
        return false;
    }
    // The document is built apart and moved into params only at the end, after every check has
    // passed.
    auto doc = std::make_unique<ParameterDocument>();
    // Starting from a copy of header keeps the fields the text does not carry; kind and title are
    // then set from the text alone.
    DocumentHeader read = header;
    read.kind = DocumentKind::InverterParameters;
    read.title.Clear();
    bool modelSeen = false;
    // Rows are keyed group * 100 + index, so 3-11 is 311; the index stays below 100, which key /
    // 100 and key % 100 rely on later.
    std::map<int, int> rows;  // key -> line number, of the rows given
    std::map<std::string, int> keys;
    std::vector<std::pair<int, std::int32_t>> values;  // key, value
    ParameterRowList list = DefaultRowList();
    int count = kParameterCount;
    StationDescriptions stations;
    TitleBlock title;

    int number = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        std::string_view raw = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
        ++number;
        // Dropping one CR here lets both CR LF and bare LF lines be read.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        // Blank and comment lines are skipped but still counted, so error line numbers match the
        // file.
        if (Trim(raw).empty() || Trim(raw).front() == '#') continue;
        // The separator needs a blank on each side; "0-00=5" fails as not KEY = VALUE.
        const std::size_t eq = raw.find(" = ");
        if (eq == std::string_view::npos) return fail("not \"KEY = VALUE\"");
        const std::string key(Trim(raw.substr(0, eq)));
        // Station and title texts take everything after " = ", a '#' included, while values are
        // cut at the first '#' and trimmed.
        const std::string_view text = raw.substr(eq + 3);  // texts keep their blanks
        const std::string_view value = Trim(text.substr(0, text.find('#')));
        // A key given twice fails, naming the line that first gave it.
        if (keys.count(key)) return fail("\"" + key + "\" again (first on line " + std::to_string(keys[key]) + ")");
        keys[key] = number;
        int group = 0, index = 0;
        std::int32_t v = 0;
        if (key == "model") {
            if (!ParseValueStrict(value, ValueFormat::Integer, v) || v < 0 || v > 9999)
                return fail("model: \"" + std::string(value) + "\" is not a model code of 0..9999");
            read.modelCode = v;
            modelSeen = true;
        } else if (RowOf(key, group, index)) {
            const bool used = UsedRow(group, index);
            // Unused rows have no format of their own and are read as plain integers, matching the
            // writer.
            const ValueFormat format = used ? FormatOf({group, index}) : ValueFormat::Integer;
            if (!ParseValueStrict(value, format, v))
                return fail(key + ": \"" + std::string(value) + "\" is not a value of its format (as " +
                            FormatValue(used ? 1234 : 1, format) + ")");
            // A parameter file holds five decimal digits a value.
            if (v > 99999 || v < -99999) return fail(key + ": " + std::string(value) + " does not fit a parameter file");
            values.emplace_back(group * 100 + index, v);
            rows[group * 100 + index] = number;
        } else if (key.rfind("station ", 0) == 0) {
            std::int32_t slot = 0;
            // The slot is the text after "station " (8 characters), and must lie in
            // 0..kStationSlots-1.
            if (!ParseValueStrict(key.substr(8), ValueFormat::Integer, slot) || slot < 0 || slot >= kStationSlots)
                return fail("\"" + key + "\": a station of 0..254");
            // The length limit applies to the untrimmed text, since blanks are kept in the
            // description.
            if (text.size() > static_cast<std::size_t>(kStationDescriptionLength))
                return fail(key + ": longer than " + std::to_string(kStationDescriptionLength) + " characters");
            stations[static_cast<std::size_t>(slot)] = std::string(text);
        } else if (key.rfind(kTitlePrefix, 0) == 0) {
            int f = 0;
            while (f < kTitleFieldCount && key.substr(sizeof kTitlePrefix - 1) != kTitleNames[f]) ++f;
            if (f == kTitleFieldCount) return fail("\"" + key + "\" is no title field");
            if (text.size() > static_cast<std::size_t>(kTitleFieldCapacity[static_cast<std::size_t>(f)]))
                return fail(key + ": longer than " + std::to_string(kTitleFieldCapacity[static_cast<std::size_t>(f)]) +
                            " characters");
            title.fields[static_cast<std::size_t>(f)] = std::string(text);
        } else if (key == "parameters") {
            if (!ParseValueStrict(value, ValueFormat::Integer, v) || v < 0 || v > 999)
                return fail("parameters: a count of 0..999");
            count = v;
        } else if (key == "row list") {
            // The decoded list replaces the default one; an omitted line keeps DefaultRowList,
            // matching the writer, which omits the default.
            if (!FromHex(value, list)) return fail("row list: " + std::to_string(kRowListBytes) + " bytes in hex");
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    if (!modelSeen) {
        error = "no \"model = CODE\" line";
        return false;
    }
    // Positions are checked in order, so the error names the first missing parameter.
    for (int p = 0; p < kParameterCount; ++p) {
        const ParameterCode code = PositionToCode(p);
        if (rows.count(code.Key())) continue;
        error = "no line for parameter " + CodeName(code) + " " + ParameterName(code);
        return false;
    }

    // After the reset to the model's defaults every setting is cleared, so rows the text leaves
    // out hold 0, as the writer assumes when it omits zero unused rows.
    ResetParameterDocument(*doc, read.modelCode, read.Use50HzDefaults);
    for (auto& group : doc->set.rows)
        for (ParameterRow& row : group) row.setting = 0;
    // Example: key 311 sets rows[3][11].
    for (const auto& [key, v] : values) doc->set.rows[key / 100][key % 100].setting = v;
    doc->set.RowList() = list;
    doc->parameterCount = count;
    doc->stationDescriptions = stations;
    read.title = title;
    // Column 1 gets the same value corrections a parameter file gets on reading, each reported in
    // changes.
    ApplyValueCorrections(doc->set, 1, &changes);
    FillDefaults(doc->set, false);
    params = std::move(*doc);
    header = std::move(read);
    return true;
}

LoadResult LoadParameterDocument(const std::string& path, DocumentHeader& header, LadderProgram& program,
                                 ParameterDocument& params, std::string& why) {
    std::string bytes;
    // Reading one byte past the limit tells an oversize file from one exactly at it; a file that
    // cannot be read or is not text falls through to LoadDocument.
    if (ReadFileBytes(path, bytes, kMaxDocumentFileBytes + 1) && IsParameterText(bytes)) {
        LoadResult r;
        r.kind = FileKind::Parameters;
        // An oversize text file is refused with its size rather than parsed.
        if (bytes.size() > kMaxDocumentFileBytes) {
            r.outcome = FileOutcome::NotThisFormat;
            r.fileBytes = bytes.size();
            why = std::to_string(bytes.size()) + " bytes; no parameter file is larger than " + std::to_string(kMaxDocumentFileBytes) + " bytes";
            return r;
        }
        if (!ReadParameterText(bytes, header, params, r.changes, why)) {
            r.outcome = FileOutcome::NotThisFormat;
            return r;
        }
        // The file name and folder come from the path; a failed parse returns before header is
        // touched.
        const std::filesystem::path p(path);
        header.fileName = p.filename().string();
        header.folder = p.parent_path().string();
        header.modified = false;
        return r;
    }
    return LoadDocument(path, header, program, params);
}

