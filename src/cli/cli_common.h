// Small helpers shared by the commands of kelmora-cli: argument parsing, messages, JSON output.
#pragma once

#include "model/ladder_program.h"

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the command could not do its work
constexpr int kExitUsage = 2;   // the command line was wrong

struct CliArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // options with a value: "--model" -> "1205"
    std::set<std::string> flags;                // options without one: "--json"

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    const std::string* Value(const std::string& option) const;
};

// Splits args into positional words and the options named. Anything else starting with '-' (but
// not "-" itself) is an error; error then holds the text to show.
bool ParseArgs(const std::vector<std::string>& args, std::initializer_list<const char*> valueOptions,
               std::initializer_list<const char*> flagOptions, CliArgs& out, std::string& error);

// "kelmora-cli: <text>" on standard error; returns status.
int CliFail(std::string_view text, int status = kExitFailed);
// A usage line on standard error; returns kExitUsage.
int CliUsage(std::string_view usage);

// Every change a load made against the file, one "kelmora-cli: PATH: change" line each on
// standard error.
void ReportChanges(const std::string& path, const std::vector<std::string>& changes);
// After a conversion: a rewrite that changed bytes no reported change accounts for still says so.
void ReportRewrite(const std::string& in, const std::string& inBytes, const std::string& out, bool reported);

// A decimal integer, nothing else; false when text is not one or out of [lo, hi].
bool ParseInt(const std::string& text, long lo, long hi, long& out);

// Names of the title block's fields: JSON keys and listing labels, in the block's order.
extern const char* const kTitleKeys[kTitleFieldCount];
extern const char* const kTitleLabels[kTitleFieldCount];

// "401 (DRV4-001)", or the code and "(unknown model)".
std::string ModelLabel(int code);

// Minimal JSON building: the caller places commas through the Writer.
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void String(std::string_view value);  // bytes above 0x7E and controls escaped as \u00XX
    void Int(long long value);
    void Bool(bool value);
    void Null();
    // Key and value at once.
    void Field(std::string_view key, std::string_view value) { Key(key), String(value); }
    void Field(std::string_view key, const char* value) { Key(key), String(value); }
    void Field(std::string_view key, long long value) { Key(key), Int(value); }
    void Field(std::string_view key, int value) { Key(key), Int(value); }
    void Field(std::string_view key, bool value) { Key(key), Bool(value); }

    const std::string& Text() const { return out_; }

private:
    void Separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};
