// Small helpers shared by the commands of kelmora-cli: command lines, messages, JSON output.
#pragma once

#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/parameter_text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "kelmora-cli 1.1": what wrote a report, in its header and in JSON.
std::string ProgramVersion();
// The local time with its offset from UTC, "2026-12-15 01:02:03 +0100", as a reader of a report
// on site expects it.
std::string LocalTimeText();
// The time in local time, formatted with strftime's format.
std::string LocalTimeText(const char* format);

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the command could not do its work
constexpr int kExitUsage = 2;   // the command line was wrong
// compare and every --dry-run, as diff does: 0 equal, 1 differences found, and 3 when they could not
// finish, so that a failure is never taken for a difference.
constexpr int kExitDiffers = 1;
constexpr int kExitTrouble = 3;
// The status of a compare or dry run from the command's own status and what it found.
inline int DiffStatus(int status, int differences) {
    if (status == kExitUsage) return kExitUsage;
    if (status != kExitOk) return kExitTrouble;
    return differences ? kExitDiffers : kExitOk;
}

namespace CLI {
class App;
}

// Parses a command's words with app. False when the command must end with status: a usage error
// is told with the command's help (kExitUsage), --help prints it (kExitOk).
bool ParseCommand(CLI::App& app, const std::vector<std::string>& args, int& status);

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

// A station list of the command line: N, N-M (N <= M) and commas, each 1..254, nothing
// else; ascending without duplicates. A typo must never reach another drive, so unlike the Link
// dialog's field nothing is clamped or skipped: false on any other text.
bool ParseStationsStrict(const std::string& text, std::vector<int>& stations);

// The --port text: a "tcp://HOST:PORT" (given, or behind COM1..COM8) needs a port of 1..65535.
// Empty when it may be opened, else the reason.
std::string CheckPortText(const std::string& port);

// Why a save failed: the system's reason when it gave one (a full disk, a file larger than the
// system lets this program write), else the program's message. Call it with errno as the save
// left it.
std::string SaveFailureText(const FileResult& r);

// Why a file was refused for its size: "N bytes; no ... file is larger than M".
std::string TooLargeText(std::uintmax_t bytes);

// A text from a file made safe for a terminal: control characters (C0, DEL, C1) as \xNN.
std::string Escaped(std::string_view text);

// Standard output and error flushed; false (with a message when standard error still takes one)
// when either could not be written, e.g. on a full disk.
bool OutputWritten();

// The --model argument: a model the catalogue knows (selectableOnly: one New offers). Otherwise
// the known codes are listed on standard error and false returned.
bool ParseModelCode(const std::string& text, bool selectableOnly, std::int32_t& code);

// ---- the files a command writes -----------------------------------------------------------------

// What an output file's name says it holds: .plc a ladder program, .vdx a parameter file, .txt the
// parameter file's text form, .cmp a comparison (case ignored). Empty when path fits kind, else the
// reason for a usage error ("x.json: a parameter file is written as .vdx or .txt").
std::string OutputNameProblem(const std::string& path, FileKind kind);

// Empty when the folder path is to be written in exists, else the reason ("x/y.vdx: no folder x").
std::string MissingFolderProblem(const std::string& path);

// Empty when dir is a folder, or may be made as one; else the reason: a file there, or a link that
// leads nowhere (a folder made through it would appear wherever it points).
std::string FolderProblem(const std::string& dir);
// Makes dir, with the folders above it, when it does not exist; made says whether it did. False
// with the reason in why.
bool MakeFolder(const std::string& dir, bool& made, std::string& why);

// Saves a parameter document as its name says: the text form for .txt, else the .vdx bytes.
FileResult SaveParameterDocument(const std::string& path, DocumentHeader& header, const LadderProgram& program,
                                 const ParameterDocument& params);

// Names of the title block's fields: JSON keys and listing labels, in the block's order.
extern const char* const kTitleKeys[kTitleFieldCount];
extern const char* const kTitleLabels[kTitleFieldCount];

// "401 (DRV4-001)", or the code and "(unknown model)".
std::string ModelLabel(int code);

// Minimal JSON building: the caller places commas through the Writer.
// A text of the files (single bytes of the Windows code page) as UTF-8 for JSON, each byte kept as
// its code point, so that dumping never meets a byte sequence that is not UTF-8.
std::string JsonText(std::string_view bytes);
