#include "cli/cli_common.h"

#include "model/text_stream.h"
#include "params/drive_models.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool ParseCommand(CLI::App& app, const std::vector<std::string>& args, int& status) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        status = app.exit(e);
        return false;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "kelmora-cli %s: %s\n", app.get_name().c_str(), e.what());
        std::fprintf(stderr, "%s", app.help().c_str());
        status = kExitUsage;
        return false;
    }
    return true;
}

bool ParseModelCode(const std::string& text, bool selectableOnly, std::int32_t& code) {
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
    for (const std::string& change : changes)
        std::fprintf(stderr, "kelmora-cli: %s: %s\n", path.c_str(), change.c_str());
}

void ReportRewrite(const std::string& in, const std::string& inBytes, const std::string& out, bool reported) {
    if (reported) return;
    std::string outBytes;
    if (!ReadFileBytes(out, outBytes) || outBytes == inBytes) return;
    std::fprintf(stderr, "kelmora-cli: %s: rewritten in this program's byte form\n", in.c_str());
}

int CliFail(std::string_view text, int status) {
    std::fprintf(stderr, "kelmora-cli: %.*s\n", static_cast<int>(text.size()), text.data());
    return status;
}

int CliUsage(std::string_view usage) {
    std::fprintf(stderr, "usage: kelmora-cli %.*s\n", static_cast<int>(usage.size()), usage.data());
    return kExitUsage;
}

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

const char* const kTitleKeys[kTitleFieldCount] = {"title", "companyName", "programmer", "version",
                                                  "date",  "remark1",     "remark2",    "remark3"};
const char* const kTitleLabels[kTitleFieldCount] = {"Title", "Company",  "Programmer", "Version",
                                                    "Date",  "Remark 1", "Remark 2",   "Remark 3"};

std::string ModelLabel(int code) {
    const std::string name = ModelName(code);
    return std::to_string(code) + (name.empty() ? " (unknown model)" : " (" + name + ")");
}
