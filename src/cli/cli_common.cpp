/*
 * Shared helpers of kelmora-cli. They cover parsing a command's options with CLI11, checking
 * numbers, model codes, station lists and port texts, writing messages to stderr with the
 * program's prefix, local time text, escaping bytes for the terminal and for JSON, checking output
 * names and folders, and saving parameter documents. Problems come back either as a false result
 * after a message or as a problem text, where an empty text means no problem was found. Each
 * checker leaves its output arguments untouched on failure.
 */
#include "cli/cli_common.h"

#include "model/document_file.h"
#include "model/parameter_text.h"
#include "params/parameter_set.h"
#include "model/text_stream.h"
#include "params/drive_models.h"
#include "model/res_text.h"
#include "res/string_ids.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

bool ParseCommand(CLI::App& app, const std::vector<std::string>& args, int& status) {
    // CLI11's vector overload of parse takes the arguments in reverse order, last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // Options are --name on every system: on Windows "/x" is a path, not the option x.
    app.allow_windows_style_options(false);
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        // exit prints the help for a help request and returns that status.
        status = app.exit(e);
        return false;
    } catch (const CLI::ParseError& e) {
        // The reason and where to find the rest, not the whole list of options.
        std::fprintf(stderr, "kelmora-cli %s: %s\n", app.get_name().c_str(), e.what());
        std::fprintf(stderr, "kelmora-cli help %s shows its usage and options\n", app.get_name().c_str());
        status = kExitUsage;
        return false;
    }
    return true;
}

bool ParseModelCode(const std::string& text, bool selectableOnly, std::int32_t& code) {
    // A code must first be a plain decimal in 0..9999. With selectableOnly it must also be one of
    // SelectableModels, otherwise any model FindModel knows. On failure the message lists the
    // accepted codes, for example "unknown model code '12x' (one of ...)".
    long value = 0;
    bool known = ParseInt(text, 0, 9999, value);
    if (known && selectableOnly) {
        known = false;
        for (std::int32_t c : SelectableModels()) known = known || c == value;
    } else if (known) {
        known = FindModel(static_cast<std::int32_t>(value)) != nullptr;
    }
    if (!known) {
        std::string list;
        if (selectableOnly)
            for (std::int32_t c : SelectableModels()) list += (list.empty() ? "" : ", ") + std::to_string(c);
        else
            for (const DriveModel& m : DriveModels()) list += (list.empty() ? "" : ", ") + std::to_string(m.modelCode);
        CliFail("unknown model code '" + text + "' (one of " + list + ")", kExitUsage);
        return false;
    }
    code = static_cast<std::int32_t>(value);
    return true;
}

void ReportChanges(const std::string& path, const std::vector<std::string>& changes) {
    // A note can quote the file's bytes (a header, a text line).
    for (const std::string& change : changes)
        std::fprintf(stderr, "kelmora-cli: %s: %s\n", path.c_str(), Escaped(change).c_str());
}

// A note is printed only when nothing was reported already and the written file can be read back
// and differs byte for byte from the input.
void ReportRewrite(const std::string& in, const std::string& inBytes, const std::string& out, bool reported) {
    if (reported) return;
    std::string outBytes;
    if (!ReadFileBytes(out, outBytes) || outBytes == inBytes) return;
    std::fprintf(stderr, "kelmora-cli: %s: rewritten in this program's byte form\n", in.c_str());
}

std::string ProgramVersion() { return std::string("kelmora-cli ") + KELMORA_VERSION; }

std::string LocalTimeText() { return LocalTimeText("%Y-%m-%d %H:%M:%S %z"); }

// The thread-safe localtime variant is chosen for each platform. The text must fit in 48 bytes.
std::string LocalTimeText(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char text[48];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

int CliFail(std::string_view text, int status) {
    // The %.*s form is used because a string_view need not end in a null.
    std::fprintf(stderr, "kelmora-cli: %.*s\n", static_cast<int>(text.size()), text.data());
    return status;
}

int CliUsage(std::string_view usage) {
    std::fprintf(stderr, "usage: kelmora-cli %.*s\n", static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

// strtol in base 10 catches overflow through errno, trailing characters through end, and the range
// check does the rest. The character loop then refuses the leading spaces that strtol would skip,
// so " 12" fails while "+12" passes.
bool ParseInt(const std::string& text, long lo, long hi, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    for (char c : text)
        if ((c < '0' || c > '9') && c != '-' && c != '+') return false;
    out = v;
    return true;
}

// Accepts a comma list of stations and ranges in 1..254, each number of at most three digits.
// Duplicates merge and the result comes out sorted, so "3,1-2,2" gives 1, 2, 3. An empty item, as
// in "", "1," or "-5", fails, and so does "1-2-3", because its second part "2-3" is not a number.
bool ParseStationsStrict(const std::string& text, std::vector<int>& stations) {
    std::set<int> taken;
    const auto number = [](const std::string& digits, int& n) {
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // stoi cannot overflow here, since at most three digits reach it.
        n = std::stoi(digits);
        return n >= 1 && n <= 254;
    };
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t dash = item.find('-');
        int lo = 0, hi = 0;
        if (dash == std::string::npos) {
            if (!number(item, lo)) return false;
            hi = lo;
        } else if (!number(item.substr(0, dash), lo) || !number(item.substr(dash + 1), hi)) {
            return false;
        }
        // 25-2 typed for 25-28 must not become 2..25.
        if (lo > hi) return false;
        for (int s = lo; s <= hi; ++s) taken.insert(s);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    stations.assign(taken.begin(), taken.end());
    return true;
}

std::string CheckPortText(const std::string& port) {
    std::string device = port;
    // COM1..COM8 stand for what the program maps them to.
    if (port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '8') {
        const std::string name = "KELMORA_COM" + port.substr(3);
        const char* mapped = std::getenv(name.c_str());
        if (!mapped) return {};
        device = mapped;
    }
    static const std::string kTcp = "tcp://";
    if (device.compare(0, kTcp.size(), kTcp) != 0) return {};
    const std::size_t colon = device.rfind(':');
    const std::string text = colon == std::string::npos || colon < kTcp.size() ? "" : device.substr(colon + 1);
    long value = 0;
    // 04001 is 2049 to some resolvers (octal): no leading zero either.
    if (text.empty() || text[0] == '0' || text.find_first_not_of("0123456789") != std::string::npos ||
        !ParseInt(text, 1, 65535, value))
        return device + ": the port must be a number of 1..65535";
    const std::string host = device.substr(kTcp.size(), colon - kTcp.size());
    if (host.empty() || host == "[]") return device + ": no host before the port";
    return {};
}

std::string TooLargeText(std::uintmax_t bytes) {
    return std::to_string(bytes) + " bytes; no ladder, parameter or compare file is larger than " +
           std::to_string(kMaxDocumentFileBytes) + " bytes";
}

// C0 control bytes and 0x7F..0x9F become \xNN, so a tab shows as \x09. Bytes from 0xA0 up are kept
// as they are.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

bool OutputWritten() {
    const bool out = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // errno from the stdout flush is saved before the stderr flush can change it. EIO is used when
    // no error number was set.
    const int outError = errno;
    const bool err = std::fflush(stderr) == 0 && !std::ferror(stderr);
    // The stdout failure is reported only when stderr still works to carry the message.
    if (!out && err) {
        std::fprintf(stderr, "kelmora-cli: standard output: %s\n", std::strerror(outError ? outError : EIO));
        std::fflush(stderr);
    }
    return out && err;
}

// Each byte is read as Latin-1. Bytes below 0x80 pass unchanged, and higher ones become two UTF-8
// bytes, so 0xE9 becomes C3 A9.
std::string JsonText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The key and label arrays run in parallel, so the same index names the same title field.
const char* const kTitleKeys[kTitleFieldCount] = {"title", "companyName", "programmer", "version",
                                                  "date",  "remark1",     "remark2",    "remark3"};
const char* const kTitleLabels[kTitleFieldCount] = {"Title", "Company",  "Programmer", "Version",
                                                    "Date",  "Remark 1", "Remark 2",   "Remark 3"};

// Gives "code (name)", or "code (unknown model)" when ModelName returns no name.
std::string ModelLabel(int code) {
    const std::string name = ModelName(code);
    return std::to_string(code) + (name.empty() ? " (unknown model)" : " (" + name + ")");
}

namespace {
// The extension keeps its dot and is lowercased, so "A.PLC" gives ".plc". A path without an
// extension gives "".
std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
} // namespace

// An empty text means the extension fits the kind. The Unknown kind never gets a complaint.
std::string OutputNameProblem(const std::string& path, FileKind kind) {
    const std::string ext = LowerExtension(path);
    switch (kind) {
    case FileKind::Ladder:
        return ext == ".plc" ? "" : path + ": a ladder program is written as .plc";
    case FileKind::Parameters:
        return ext == ".vdx" || ext == ".txt" ? "" : path + ": a parameter file is written as .vdx or .txt (its text form)";
    case FileKind::Comparison:
        return ext == ".cmp" ? "" : path + ": a comparison is written as .cmp";
    case FileKind::Unknown: break;
    }
    return "";
}

std::string MissingFolderProblem(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has no folder part and is written in the current folder, so there is
    // nothing to check.
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return "";
    return path + ": there is no folder " + folder.string() + " to write it in";
}

// Returns an empty text when nothing exists at dir, so it can be made, or when dir is a folder,
// directly or through a link.
std::string FolderProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status sees the link itself, so a link whose target is gone still counts as existing
    // and gets its own message.
    const fs::file_status link = fs::symlink_status(dir, ec);
    if (!fs::exists(link)) return "";
    const fs::file_status target = fs::status(dir, ec);
    if (fs::is_directory(target)) return "";
    if (fs::is_symlink(link) && !fs::exists(target)) {
        const fs::path to = fs::read_symlink(dir, ec);
        return dir + ": a link to " + (ec ? std::string("nothing") : to.string() + ", which does not exist") +
               "; no folder is made through it";
    }
    return dir + ": not a folder";
}

// made is true only when this call created the folder, and an existing folder succeeds with made
// false. Success is judged by whether a folder exists afterwards, not by what create_directories
// returned.
bool MakeFolder(const std::string& dir, bool& made, std::string& why) {
    namespace fs = std::filesystem;
    made = false;
    why = FolderProblem(dir);
    if (!why.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    made = fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        why = dir + ": cannot make the folder" + (ec ? ": " + ec.message() : std::string());
        made = false;
        return false;
    }
    return true;
}

FileResult SaveParameterDocument(const std::string& path, DocumentHeader& header, const LadderProgram& program,
                                 const ParameterDocument& params) {
    // Only a .txt path for a document that is not a comparison is written in the text form. Every
    // other case goes through SaveDocument.
    if (LowerExtension(path) != ".txt" || params.IsComparison()) return SaveDocument(path, header, program, params);
    FileResult r;
    WriteRefusal refusal = WriteRefusal::None;
    // A refusal because the file is read-only gets its own outcome and message, and any other
    // failure counts as CannotWrite.
    if (!WriteFileReplacing(path, ParameterTextBytes(header, params), &refusal)) {
        r.outcome = refusal == WriteRefusal::ReadOnly ? FileOutcome::ReadOnly : FileOutcome::CannotWrite;
        r.messageId = refusal == WriteRefusal::ReadOnly ? res::kStrFileReadOnly : res::kStrErrorOpeningFile;
    }
    return r;
}

std::string SaveFailureText(const FileResult& r) {
    // errno is read at entry, so this must be called straight after the failed save. The listed
    // system errors get their system text, and anything else gets the result's message id, or the
    // error-opening-file text when that id is 0.
    const int error = errno;
    if (error == ENOSPC || error == EFBIG || error == EIO || error == EROFS || error == EACCES)
        return std::strerror(error);
    return ResText(r.messageId ? r.messageId : res::kStrErrorOpeningFile);
}
