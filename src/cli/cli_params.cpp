// The parameter side of kelmora-cli: new params, compare, and show and convert for parameter and
// compare files.
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/parameter_file.h"
#include "model/parameter_text.h"
#include "model/res_text.h"
#include "model/text_stream.h"
#include "params/comparison.h"
#include "params/drive_models.h"
#include "params/parameter_set.h"
#include "res/string_ids.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// These are declared ahead because the registrations below reference them before their
// definitions.
int RunNewParams(const std::vector<std::string>& args);
int RunCompare(const std::vector<std::string>& args);
int ShowParameterFile(const std::string& path, FileKind kind, bool json);
int ConvertParameterFile(const std::string& in, const std::string& out, FileKind kind);

const CliRegistration kNewParams({"new params", "new params --model CODE [--60hz] -o FILE",
                                  "write a new parameter file with the defaults of a drive model",
                                  RunNewParams});
const CliRegistration kCompare(
    {"compare", "compare [--defaults --model CODE [--60hz]] F1 [F2 [F3]] [-o OUT.cmp] | --drive N --port PORT FILE",
     "list the parameters that differ between two files, or between files and the defaults",
     RunCompare});
// Gives the show and convert handlers for compare and parameter files to cli_ladder, which calls
// them through RegisteredParameterHooks.
const ParameterHooksRegistration kHooks({ShowParameterFile, ConvertParameterFile});


std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// When the text is shorter than width, substr returns it whole.
std::string Cut(const std::string& text, std::size_t width) { return text.substr(0, width); }

std::string VersionText(int version) {
    char buffer[16];
    // The version is held in hundredths, so 123 shows as "1.23" and 5 as "0.05".
    std::snprintf(buffer, sizeof buffer, "%d.%02d", version / 100, version % 100);
    return buffer;
}

// The version digits of a file's header, for telling which conversion ran.
int PeekVersion(const std::string& path) {
    std::string raw;
    // A file that cannot be read, or that is in text form, reports kCurrentFileVersion.
    if (!ReadFileBytes(path, raw, 64) || IsParameterText(raw)) return kCurrentFileVersion;
    ByteReader in(raw);
    char header[kHeaderBytes];
    in.GetBytes(reinterpret_cast<std::uint8_t*>(header), kHeaderBytes);
    return FileVersionOf(header);
}

// Groups the header, a default-constructed ladder program and the parameter document that the load
// and save calls take together. The constructor marks the header as parameters and resets the
// document to the header's model and frequency-base defaults.
struct OpenParameters {
    DocumentHeader header;
    std::unique_ptr<LadderProgram> program = std::make_unique<LadderProgram>();
    std::unique_ptr<ParameterDocument> params = std::make_unique<ParameterDocument>();

    OpenParameters() {
        header.kind = DocumentKind::InverterParameters;
        ResetParameterDocument(*params, header.modelCode, header.Use50HzDefaults);
    }
};

// Loads as Open does; reports failures and an old file's conversion.
bool LoadParameters(const std::string& path, OpenParameters& open, LoadResult& result) {
    std::string why;
    result = LoadParameterDocument(path, open.header, *open.program, *open.params, why);
    if (!result.Ok()) {
        // Messages are chosen in order: the loader's own text first, then the too-large text, then
        // the resource message, and otherwise the not-our-format message.
        if (!why.empty()) CliFail(path + ": " + why);
        else if (result.fileBytes) CliFail(path + ": " + TooLargeText(result.fileBytes));
        else CliFail(path + ": " + ResText(result.messageId ? result.messageId : res::kStrNotOurFileFormat));
        return false;
    }
    // The version shown comes from rereading the file's header, because the load result carries
    // only the converted flag.
    if (result.converted)
        std::fprintf(stderr, "kelmora-cli: note: %s was written by version %s and was converted on load\n",
                     path.c_str(), VersionText(PeekVersion(path)).c_str());
    ReportChanges(path, result.changes);
    return true;
}

int SaveParameters(const std::string& path, OpenParameters& open) {
    // errno is cleared so that any value it holds after the save comes from the save itself.
    errno = 0;
    FileResult r = SaveParameterDocument(path, open.header, *open.program, *open.params);
    if (!r.Ok()) return CliFail(path + ": " + SaveFailureText(r));
    return kExitOk;
}

const char* ModeName(CompareMode mode) {
    switch (mode) {
    case CompareMode::InverterWithDefault: return "inverter with default";
    case CompareMode::FileWithFile: return "file with file";
    case CompareMode::FilesWithDefault: return "files with default";
    case CompareMode::None: break;
    }
    // CompareMode::None and any other value both show as "none".
    return "none";
}

// The compare list as the window shows it: the listed rows with the default and the compared
// columns, headings cut as the columns cut them. Without withDefaults the default column is left
// out (a compare file does not hold the defaults).
void PrintCompareList(const ParameterDocument& doc, int rows, bool withDefaults) {
    const ParameterSet& set = doc.set;
    const ListTexts& t = set.listTexts;
    std::string headings[4];
    int widths[4] = {0, 0, 0, 0};
    bool columns[4] = {false, false, false, false};
    switch (doc.compareMode) {
    case CompareMode::InverterWithDefault:
        // InverterWithDefault shows columns 0 and 1, each 21 wide. FileWithFile shows columns 1
        // and 2 at the same width, and FilesWithDefault shows all four at 10.
        columns[0] = columns[1] = true;
        headings[0] = "Default";
        headings[1] = Cut(doc.fileNames[0], 21);
        widths[0] = widths[1] = 21;
        break;
    case CompareMode::FileWithFile:
        columns[1] = columns[2] = true;
        headings[1] = Cut(doc.fileNames[0], 21);
        headings[2] = Cut(doc.fileNames[1], 21);
        widths[1] = widths[2] = 21;
        break;
    case CompareMode::FilesWithDefault:
        columns[0] = columns[1] = columns[2] = columns[3] = true;
        headings[0] = "Default";
        for (int k = 0; k < 3; ++k) headings[k + 1] = Cut(doc.fileNames[k], 10);
        widths[0] = widths[1] = widths[2] = widths[3] = 10;
        break;
    case CompareMode::None: break;
    }
    // Without defaults, column 0 is dropped whatever the mode set, so a compare file in
    // file-with-default mode shows only its file column.
    if (!withDefaults) columns[0] = false;
    // The code takes 6 columns and the description 52; each shown value column is preceded by a
    // space.
    std::string line = PadRight("Code", 6) + PadRight("Description", 52);
    for (int c = 0; c < 4; ++c)
        if (columns[c]) line += " " + PadRight(headings[c], static_cast<std::size_t>(widths[c]));
    // The headings are the compared files' names, as the file holds them.
    std::printf("%s\n", Escaped(Trimmed(line)).c_str());
    for (int row = 0; row < rows; ++row) {
        // The values are indexed by column: defaults, then setting, second and third. In
        // FileWithFile the two files' texts therefore come from setting and second.
        const std::string values[4] = {t.defaults[row], t.setting[row], t.second[row], t.third[row]};
        line = PadRight(t.code[row], 6) + PadRight(t.name[row], 52);
        for (int c = 0; c < 4; ++c)
            if (columns[c]) line += " " + PadRight(Trimmed(values[c]), static_cast<std::size_t>(widths[c]));
        std::printf("%s\n", Trimmed(line).c_str());
    }
    // The final line gives the number of differing rows, with "row differs" for exactly one row.
    std::printf("%d %s\n", rows, rows == 1 ? "row differs" : "rows differ");
}

void ShowParametersText(const std::string& path, const OpenParameters& open, int rows, int version,
                        bool converted) {
    const ParameterDocument& doc = *open.params;
    const ListTexts& t = doc.set.listTexts;
    std::printf("file: %s\n", path.c_str());
    if (doc.IsComparison()) {
        // A compare file prints its mode, its version and the three file slots, with an absent
        // slot shown as "(none)".
        std::printf("kind: comparison, %s (version %s)\n", ModeName(doc.compareMode), VersionText(version).c_str());
        for (int k = 0; k < 3; ++k)
            std::printf("file %d: %s\n", k + 1, doc.filePresent[k] ? Escaped(doc.fileNames[k]).c_str() : "(none)");
        // A compare file keeps neither the model nor the frequency base of its defaults.
        std::printf("defaults: not stored\n");
        std::printf("\n");
        PrintCompareList(doc, rows, false);
    } else {
        std::printf("kind: parameters (version %s)\n", VersionText(version).c_str());
        if (converted) std::printf("converted: the rows this version lacked were added on load\n");
        std::printf("model: %s\n", ModelLabel(open.header.modelCode).c_str());
        // A parameter file does not keep the frequency base its document was made for.
        std::printf("frequency base: not stored\n");
        std::printf("parameters: %d\n\n", doc.parameterCount);
        std::printf("%s\n", Trimmed(PadRight("Code", 6) + PadRight("Description", 52) + PadRight("Setting", 10) +
                                    PadRight("Default", 10) + "Range")
                                .c_str());
        // Each row prints code, description, setting, default and range, with the padded texts
        // trimmed so no trailing spaces remain.
        for (int row = 0; row < rows; ++row)
            std::printf("%s\n", Trimmed(PadRight(t.code[row], 6) + PadRight(t.name[row], 52) +
                                        PadRight(Trimmed(t.setting[row]), 10) +
                                        PadRight(Trimmed(t.defaults[row]), 10) + Trimmed(t.range[row]))
                                    .c_str());
        bool any = false;
        // Stations are numbered from 1, so slot 0 is never printed. The heading appears only
        // before the first non-empty description.
        for (int station = 1; station < kStationSlots; ++station) {
            if (doc.stationDescriptions[station].empty()) continue;
            if (!any) std::printf("\nstations:\n");
            any = true;
            std::printf("%3d  %s\n", station, Escaped(doc.stationDescriptions[station]).c_str());
        }
    }
    bool anyTitle = false;
    for (int i = 0; i < kTitleFieldCount; ++i) {
        if (open.header.title.fields[i].empty()) continue;
        // The title section appears only when at least one field is set, unlike the ladder
        // listing, which prints every label.
        if (!anyTitle) std::printf("\ntitle:\n");
        anyTitle = true;
        std::printf("  %-10s %s\n", kTitleLabels[i], Escaped(open.header.title.fields[i]).c_str());
    }
}

void ShowParametersJson(const std::string& path, const OpenParameters& open, int rows, int version,
                        bool converted) {
    const ParameterDocument& doc = *open.params;
    const ParameterSet& set = doc.set;
    using Json = nlohmann::ordered_json;
    Json j;
    j["file"] = JsonText(path);
    j["kind"] = doc.IsComparison() ? "comparison" : "parameters";
    j["version"] = VersionText(version);
    j["converted"] = converted;
    j["parameterCount"] = doc.parameterCount;
    // Neither kind of file keeps the frequency base; a compare file keeps no model either.
    j["use50Hz"] = nullptr;
    if (doc.IsComparison()) {
        j["mode"] = static_cast<int>(doc.compareMode);
        j["defaultsModel"] = nullptr;
        Json files = Json::array();
        for (int k = 0; k < 3; ++k) files.push_back(doc.filePresent[k] ? Json(JsonText(doc.fileNames[k])) : Json());
        j["files"] = std::move(files);
    } else {
        j["model"] = open.header.modelCode;
        j["modelName"] = JsonText(ModelName(open.header.modelCode));
    }
    Json list = Json::array();
    int listed = 0;
    // Walks RowList in order, skipping unused or hidden entries, and stops after rows entries.
    // listed counts the emitted rows and indexes the list text arrays that the caller built.
    for (const RowListEntry& entry : set.RowList()) {
        if (listed == rows) break;
        if (!entry.IsUsed() || !entry.IsShown()) continue;
        const ParameterCode code = entry.Code();
        const ParameterRow& row = set.Row(code);
        const ListTexts& t = set.listTexts;
        Json r;
        r["code"] = CodeName(code);
        r["name"] = JsonText(row.name);
        if (doc.IsComparison()) {
            r["default"] = nullptr;
            Json values = Json::array();
            const std::string texts[3] = {t.setting[listed], t.second[listed], t.third[listed]};
            const int32_t numbers[3] = {row.setting, row.secondValue, row.thirdValue};
            for (int k = 0; k < 3; ++k) {
                // In InverterWithDefault mode only the first value is present. In the other modes
                // a value appears for each file marked present, and null for the rest.
                const bool present =
                    doc.compareMode == CompareMode::InverterWithDefault ? k == 0 : doc.filePresent[k];
                if (present) values.push_back(Json{{"text", JsonText(Trimmed(texts[k]))}, {"value", numbers[k]}});
                else values.push_back(nullptr);
            }
            r["values"] = std::move(values);
        } else {
            r["default"] = JsonText(Trimmed(t.defaults[listed]));
            r["defaultValue"] = row.defaultValue;
            r["range"] = JsonText(Trimmed(t.range[listed]));
            r["setting"] = JsonText(Trimmed(t.setting[listed]));
            r["settingValue"] = row.setting;
        }
        list.push_back(std::move(r));
        ++listed;
    }
    j["rows"] = std::move(list);
    if (!doc.IsComparison()) {
        Json stations = Json::object();
        for (int station = 1; station < kStationSlots; ++station)
            if (!doc.stationDescriptions[station].empty())
                stations[std::to_string(station)] = JsonText(doc.stationDescriptions[station]);
        j["stations"] = std::move(stations);
    }
    Json title = Json::object();
    for (int i = 0; i < kTitleFieldCount; ++i) title[kTitleKeys[i]] = JsonText(open.header.title.fields[i]);
    j["title"] = std::move(title);
    // Texts above 0x7E leave as \u00XX escapes, so the output is plain ASCII whatever the file held.
    std::printf("%s\n", j.dump(-1, ' ', true).c_str());
}

int ShowParameterFile(const std::string& path, FileKind, bool json) {
    OpenParameters open;
    LoadResult result;
    if (!LoadParameters(path, open, result)) return kExitFailed;
    // The version is read separately from the file's header, because the load result does not
    // carry it.
    const int version = PeekVersion(path);
    // No drive is linked here: the list shows what the window shows offline.
    const int rows = open.params->IsComparison() ? BuildCompareTexts(*open.params)
                                                 : BuildListTexts(open.params->set, false);
    if (json) ShowParametersJson(path, open, rows, version, result.converted);
    else ShowParametersText(path, open, rows, version, result.converted);
    return kExitOk;
}

int ConvertParameterFile(const std::string& in, const std::string& out, FileKind) {
    std::string inBytes;
    // The input bytes are read before the load, so ReportRewrite can compare them with the written
    // file.
    ReadFileBytes(in, inBytes, kMaxDocumentFileBytes + 1);
    OpenParameters open;
    LoadResult result;
    if (!LoadParameters(in, open, result)) return kExitFailed;
    const int status = SaveParameters(out, open);
    // Between the file and its text form every byte differs by design; only a rewrite in the same
    // form has something to say.
    std::string outBytes;
    // Only the first 64 bytes of the written file are read back, which is enough for
    // IsParameterText. A failed read counts as a different form, so nothing is reported.
    const bool sameForm = ReadFileBytes(out, outBytes, 64) && IsParameterText(outBytes) == IsParameterText(inBytes);
    // A rewrite is flagged as changed when the load converted an old file or reported any change.
    if (status == kExitOk && sameForm) ReportRewrite(in, inBytes, out, result.converted || !result.changes.empty());
    return status;
}

int RunNewParams(const std::vector<std::string>& args) {
    CLI::App app("write a new parameter file with the defaults of a drive model", "new params");
    std::string model, out;
    bool hz60 = false;
    app.add_option("--model", model, "the drive's horsepower code")->required();
    app.add_flag("--60hz", hz60, "the 60 Hz defaults (default 50 Hz)");
    app.add_option("-o", out, "the file to write (.vdx, or .txt for the text form)")->required();
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    if (const std::string why = OutputNameProblem(out, FileKind::Parameters); !why.empty())
        return CliFail(why, kExitUsage);
    int32_t code = 0;
    if (!ParseModelCode(model, true, code)) return kExitUsage;

    // As New leaves a parameter document: defaults as settings, no descriptions, empty title.
    OpenParameters open;
    open.header.modelCode = code;
    // The 50 Hz defaults are used unless --60hz is given.
    open.header.Use50HzDefaults = !hz60;
    open.header.title.Clear();
    // The document is reset again with the chosen model and base, replacing the constructor's
    // reset, which used the header's earlier values.
    ResetParameterDocument(*open.params, code, open.header.Use50HzDefaults);
    return SaveParameters(out, open);
}

int CompareFiles(const std::vector<std::string>& args, int& rows);

int RunCompare(const std::vector<std::string>& args) {
    // A drive on one side: the drive commands read it.
    for (const std::string& arg : args)
        if (arg == "--drive" || arg.rfind("--drive=", 0) == 0) return RunDriveCompare(args);
    // CompareFiles fills rows, and DiffStatus combines the status with that row count to give the
    // exit code.
    int rows = 0;
    const int status = CompareFiles(args, rows);
    return DiffStatus(status, rows);
}

int CompareFiles(const std::vector<std::string>& args, int& rows) {
    const char* usage =
        "compare A.vdx B.vdx [-o OUT.cmp]\n       kelmora-cli compare --defaults --model CODE [--60hz] F1 [F2 [F3]] [-o OUT.cmp]";
    CLI::App app("list the parameters that differ between two files, or between files and the defaults", "compare");
    std::string modelText, out;
    bool defaults = false, hz60 = false;
    std::vector<std::string> files;
    auto* model = app.add_option("--model", modelText, "the horsepower code of the defaults");
    app.add_flag("--defaults", defaults, "compare the files with a model's defaults");
    app.add_flag("--60hz", hz60, "the 60 Hz defaults (default 50 Hz)");
    app.add_option("-o", out, "save the comparison as a compare file");
    app.add_option("files", files, "the parameter files");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    // -o is optional, and its name is checked only when given.
    if (const std::string why = out.empty() ? "" : OutputNameProblem(out, FileKind::Comparison); !why.empty())
        return CliFail(why, kExitUsage);

    OpenParameters open;
    CompareMode mode;
    std::array<std::string, 3> paths;
    // modelCode starts from the header's model, and only --defaults replaces it.
    int32_t modelCode = open.header.modelCode;
    bool use50Hz = true;
    if (defaults) {
        // The defaults mode needs --model and one to three files.
        if (!*model || files.empty() || files.size() > 3) return CliUsage(usage);
        if (!ParseModelCode(modelText, false, modelCode)) return kExitUsage;
        use50Hz = !hz60;
        mode = CompareMode::FilesWithDefault;
    } else {
        // File with file rejects --model and --60hz and needs exactly two files.
        if (*model || hz60 || files.size() != 2) return CliUsage(usage);
        mode = CompareMode::FileWithFile;
    }
    for (std::size_t k = 0; k < files.size(); ++k) paths[k] = files[k];

    FileComparisonResult result = CompareParameterFiles(*open.params, mode, paths, modelCode, use50Hz);
    if (!result.ok) {
        // failedFile is 1-based, so 1 names the first path.
        const std::string& failed = paths[result.failedFile - 1];
        return CliFail(failed + ": " + ResText(result.messageId ? result.messageId : res::kStrErrorOpeningFile));
    }
    if (result.converted)
        std::fprintf(stderr, "kelmora-cli: note: an older parameter file was converted on load\n");
    // The header takes the comparison's model and base before any save.
    open.header.modelCode = modelCode;
    open.header.Use50HzDefaults = use50Hz;
    rows = BuildCompareTexts(*open.params);
    if (mode == CompareMode::FilesWithDefault)
        std::printf("defaults: model %s, %s\n\n", ModelLabel(modelCode).c_str(), use50Hz ? "50 Hz" : "60 Hz");
    PrintCompareList(*open.params, rows, true);
    // The compare file is written only after the list has been printed, and a save failure becomes
    // the exit status.
    if (!out.empty()) return SaveParameters(out, open);
    return kExitOk;
}

} // namespace
