// The ladder side of kelmora-cli: new ladder, convert and show, with show and convert handing
// parameter and compare files to the parameter commands.
#include "cli/cli_commands.h"
#include "cli/cli_common.h"
#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/parameter_text.h"
#include "model/res_text.h"
#include "model/text_stream.h"
#include "params/drive_models.h"
#include "res/string_ids.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Each registration carries a command's name, usage line, one-line summary and handler;
// RunNewLadder, RunConvert and RunShow at the end of this file are those handlers.
const CliRegistration kNewLadder({"new ladder", "new ladder --model CODE -o FILE",
                                  "write a new, empty ladder file of a drive model", RunNewLadder});
const CliRegistration kConvert({"convert", "convert IN OUT",
                                "load a file as Open does and write it as Save As does", RunConvert});
const CliRegistration kShow({"show", "show [--json] FILE", "list a file in readable form", RunShow});

// Bytes outside printable ASCII 0x20 to 0x7E show as "?", so a damaged cell cannot put control
// characters on the terminal. For example, 0x49 gives "I" and 0x07 gives "?".
std::string Printable(std::uint8_t b) {
    if (b >= 0x20 && b < 0x7F) return std::string(1, static_cast<char>(b));
    return "?";
}

// A slot whose kind and number are both kBlank prints as two spaces, so the columns of RungText
// stay aligned. Any other pair goes through Printable byte by byte, even when only one half is
// blank.
std::string ContactText(std::uint8_t kind, std::uint8_t number) {
    if (kind == kBlank && number == kBlank) return "  ";
    return Printable(kind) + Printable(number);
}

// Every result is three characters wide, so each slot in RungText has a fixed width. An unknown
// glyph code shows as " ? " rather than failing.
std::string ConnectorText(std::uint8_t glyph) {
    switch (glyph) {
    case kGlyphNone: return "   ";
    case kGlyphWire: return "---";
    case kGlyphJunctionDown: return "--+";
    case kGlyphVerticalThrough: return "--|";
    case kGlyphVerticalEnd: return "--'";
    default: return " ? ";
    }
}

// A normal coil adds no marker, as in "[Q1]". The other known types put one character before the
// kind, as in "[^Q1]" for a rising coil. kCoilTypeNone adds a space, and any other code adds "?".
std::string CoilTypeText(std::uint8_t type) {
    switch (type) {
    case kCoilTypeNormal: return "";
    case kCoilTypeRising: return "^";
    case kCoilTypeFalling: return "v";
    case kCoilTypePulse: return "P";
    case kCoilTypeNone: return " ";
    default: return "?";
    }
}

// A coil whose kind and number are both blank gives the empty string, and RungText then trims the
// trailing spaces that the contact columns left.
std::string CoilText(const LadderLine& line) {
    if (line.CoilKind() == kBlank && line.CoilNumber() == kBlank) return "";
    return "[" + CoilTypeText(line.CoilType()) + Printable(line.CoilKind()) + Printable(line.CoilNumber()) + "]";
}

// A line counts as empty when no contact slot and not the coil has a non-blank kind. Numbers and
// connectors are not examined, so a line holding only wires counts as empty and ShowText skips it.
bool LineEmpty(const LadderLine& line) {
    for (int slot = 0; slot < 3; ++slot)
        if (line.ContactKind(slot) != kBlank) return false;
    return line.CoilKind() == kBlank;
}

// "I1 --+ q3     [Q1]": three contacts with their connectors, then the coil.
std::string RungText(const LadderLine& line) {
    // Each slot adds seven characters: a two-character contact, a space, a three-character
    // connector and a space. A coil, when present, therefore always starts at column 21.
    std::string text;
    for (int slot = 0; slot < 3; ++slot)
        text += ContactText(line.ContactKind(slot), line.ContactNumber(slot)) + " " + ConnectorText(line.Connector(slot)) + " ";
    text += CoilText(line);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Trailing spaces are trimmed, so blank trailing slots leave no padding. For example, a line
    // with only I1 followed by a wire gives "I1 ---".
    return text;
}

// Uses the same two-character form as a ladder contact, for the inputs that function block records
// reference.
std::string ContactRefText(ContactRef c) { return ContactText(c.kind, c.number); }

// value / 10^decimals with that many decimals.
std::string Fixed(int value, int decimals) {
    // With no decimals the value prints as a plain integer, with no point.
    if (decimals == 0) return std::to_string(value);
    int scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    char buf[32];
    // The whole part comes from integer division and the fraction is zero-padded to the number of
    // decimals. Fixed(1234, 2) gives "12.34", and Fixed(5, 1) gives "0.5".
    std::snprintf(buf, sizeof buf, "%d.%0*d", value / scale, decimals, value % scale);
    return buf;
}

// Modes are 1-based and map onto count consecutive resource strings starting at firstId, so mode 3
// reads the string at firstId + 2. A mode outside 1..count prints as a number and is not used as
// an index.
std::string ModeText(int firstId, int count, int mode) {
    if (mode < 1 || mode > count) return "unknown mode " + std::to_string(mode);
    return ResText(firstId + mode - 1);
}

// Bases 1 to 3 map onto three consecutive time-base strings, starting at the 0.1 s string. Any
// other base prints as its number.
std::string TimeBaseText(int base) {
    if (base < 1 || base > 3) return "time base " + std::to_string(base);
    return ResText(res::kStrTimeBase01Sec + base - 1);
}

// Timer preset as the dialog shows it: ddd.d Sec for 0.1 s, else four digits Sec or Min.
std::string TimerPresetText(int preset, int base) {
    // For the 0.1 s base the preset is held in tenths, so a preset of 1234 shows as "123.4 Sec".
    if (base == kTimeBase100ms) return Fixed(preset, 1) + " " + ResText(res::kStrUnitSec);
    char buf[16];
    // Other bases pad the preset to four digits, so 5 shows as "0005". Only kTimeBase1min switches
    // the unit to minutes; every other base stays in seconds.
    std::snprintf(buf, sizeof buf, "%04d", preset);
    return std::string(buf) + " " + ResText(base == kTimeBase1min ? res::kStrUnitMin : res::kStrUnitSec);
}

// Analog limit as the dialog shows it for the record's input and format.
std::string AnalogLimitText(int value, int source, int unit) {
    // Inputs 1 and 2 hold hundredths of hertz, so a value of 5000 shows as "50.00 Hz".
    if (source == 1 || source == 2) return Fixed(value, 2) + " " + ResText(res::kStrUnitHz);
    // For inputs 3 to 5 the record's unit picks the format. Volts and milliamps divide the value
    // by ten and then print one decimal, so 1234 becomes 123 and shows as "12.3". Unit 2 is
    // hundredths of hertz, unit 3 prints the value divided by ten without a point, and any other
    // unit prints the raw number.
    if (source >= 3 && source <= 5) {
        switch (unit) {
        case 0: return Fixed(value / 10, 1) + " " + ResText(res::kStrUnitVolt);
        case 1: return Fixed(value / 10, 1) + " " + ResText(res::kStrUnitMilliamp);
        case 2: return Fixed(value, 2) + " " + ResText(res::kStrUnitHz);
        case 3: return std::to_string(value / 10);
        default: return std::to_string(value);
        }
    }
    // Inputs 6 and 7 follow the same divide-by-ten, one-decimal rule as the voltage format, in
    // amps and in percent. Any other input prints its raw number.
    if (source == 6) return Fixed(value / 10, 1) + " " + ResText(res::kStrUnitAmp);
    if (source == 7) return Fixed(value / 10, 1) + " " + ResText(res::kStrUnitPercent);
    return std::to_string(value);
}

// Inputs 1 to 7 map onto consecutive input-name strings starting at V1; anything else shows as
// "V?".
std::string SourceText(int source) {
    if (source < 1 || source > 7) return "V?";
    return ResText(res::kStrInputV1 + source - 1);
}

// Only three frequency sources have names. V3 and V5 reuse the input-name strings at offsets 2 and
// 4 from V1.
std::string FrequencySourceText(int source) {
    switch (source) {
    case kFrequencySourceValue: return ResText(res::kStrSourceN);
    case kFrequencySourceV3: return ResText(res::kStrInputV1 + 2);
    case kFrequencySourceV5: return ResText(res::kStrInputV1 + 4);
    default: return "?";
    }
}

// A frequency taken from an input shows the input's name in place of the stored number. Only a
// fixed value is printed, in hundredths of hertz.
std::string FrequencyText(int source, int value) {
    if (source != kFrequencySourceValue) return FrequencySourceText(source);
    return Fixed(value, 2) + " " + ResText(res::kStrUnitHz);
}

// Each record byte becomes two uppercase hex digits, with no separators. buf holds the two digits
// and the terminator.
std::string Hex(const FunctionBlockRecord& r) {
    std::string s;
    char buf[4];
    for (auto b : r.bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
    }
    return s;
}

// The text starts with the kind's letter from kFunctionBlockLetters and the block number. The
// fields that follow are read through the typed accessor for that kind.
std::string BlockText(const FunctionBlockTable& blocks, FunctionBlockKind kind, int n) {
    std::string t = std::string(1, kFunctionBlockLetters[static_cast<int>(kind)]) + std::to_string(n) + "  ";
    switch (kind) {
    case FunctionBlockKind::Timer: {
        const TimerRecord& r = blocks.Timer(n);
        t += "mode " + std::to_string(r.Mode()) + " \"" + ModeText(res::kStrTimerMode1, 7, r.Mode()) + "\"";
        // Mode 7 is the only mode with two presets, shown as an on time and an off time, each with
        // its own base. Every other mode shows only the first preset.
        if (r.Mode() == 7) {
            t += ", " + ResText(res::kStrColumnOn) + " " + TimerPresetText(r.Preset1(), r.TimeBase1()) + " (" +
                 TimeBaseText(r.TimeBase1()) + "), " + ResText(res::kStrColumnOff) + " " +
                 TimerPresetText(r.Preset2(), r.TimeBase2()) + " (" + TimeBaseText(r.TimeBase2()) + ")";
        } else {
            t += ", preset " + TimerPresetText(r.Preset1(), r.TimeBase1()) + " (" + TimeBaseText(r.TimeBase1()) + ")";
        }
        // A timer's reset input is printed only when it is not blank. Counters and encoder blocks
        // always print their inputs, with a blank input shown as two spaces.
        if (r.ResetInput().kind != kBlank) t += ", reset " + ContactRefText(r.ResetInput());
        break;
    }
    case FunctionBlockKind::Counter: {
        const CounterRecord& r = blocks.Counter(n);
        char preset[16];
        // A counter preset always prints as four zero-padded digits, whatever its mode.
        std::snprintf(preset, sizeof preset, "%04d", r.Preset());
        t += "mode " + std::to_string(r.Mode()) + " \"" + ModeText(res::kStrCounterMode1, 4, r.Mode()) +
             "\", preset " + preset + ", direction " + ContactRefText(r.DirectionInput()) + ", reset " +
             ContactRefText(r.ResetInput());
        break;
    }
    case FunctionBlockKind::AnalogCompare: {
        const AnalogCompareRecord& r = blocks.AnalogCompare(n);
        t += "mode " + std::to_string(r.Mode()) + " \"" + ModeText(res::kStrAnalogMode1, 3, r.Mode()) +
             "\", input " + SourceText(r.Source());
        // Only inputs 3 to 5 have a selectable format. A unit outside 0 to 3 shows "?" and is not
        // used to index the format strings.
        if (r.Source() >= 3 && r.Source() <= 5)
            t += " " + (r.Unit() >= 0 && r.Unit() <= 3 ? ResText(res::kStrFormatVolt + r.Unit()) : std::string("?"));
        t += ", upper " + AnalogLimitText(r.UpperLimit(), r.Source(), r.Unit()) + ", lower " +
             AnalogLimitText(r.LowerLimit(), r.Source(), r.Unit());
        break;
    }
    case FunctionBlockKind::EncoderCompare: {
        const EncoderCompareRecord& r = blocks.EncoderCompare(n);
        t += "mode " + std::to_string(r.Mode()) + " \"" + ModeText(res::kStrEncoderMode1, 2, r.Mode()) +
             "\", A2 " + std::to_string(r.PresetA2()) + ", C " + std::to_string(r.PresetC()) + ", input A " +
             ContactRefText(r.InputA()) + ", input B " + ContactRefText(r.InputB());
        break;
    }
    case FunctionBlockKind::ControlBlock: {
        const ControlBlockRecord& r = blocks.ControlBlock(n);
        // Acceleration and deceleration are held in tenths of a second. Each frequency goes
        // through FrequencyText, so a frequency taken from an input shows the input's name.
        t += "acc " + Fixed(r.AccelTime(), 1) + " " + ResText(res::kStrUnitSec) + ", dec " +
             Fixed(r.DecelTime(), 1) + " " + ResText(res::kStrUnitSec) + ", set freq " +
             FrequencyText(r.Frequency1Source(), r.Frequency1()) + ", seg freq " +
             FrequencyText(r.Frequency2Source(), r.Frequency2()) + ", FWD/REV " + ContactRefText(r.FwdRevInput()) +
             ", terminal control " + ContactRefText(r.TerminalInput());
        break;
    }
    }
    return t;
}

bool IsDefault(const FunctionBlockTable& blocks, FunctionBlockKind kind, int n) {
    // Compares the record byte for byte with DefaultRecord for the same kind and number. ShowText
    // uses this to list blocks that were edited even when no ladder line uses them.
    return blocks.Record(kind, n).bytes == DefaultRecord(kind, n).bytes;
}

std::string SymbolName(int index) {
    // SymbolKindOf fills number with the position inside the index's group. The name is two
    // characters: the group's kind character, then the byte that ElementNumberByte gives for that
    // number.
    int number = 0;
    const SymbolGroup g = SymbolKindOf(index, &number);
    return std::string(1, g.kind) + static_cast<char>(ElementNumberByte(number));
}


void ShowText(const std::string& path, const DocumentHeader& header, const LadderProgram& program, bool truncated) {
    // The usage count is computed once and feeds both the capacity line and the filter on the
    // function block list.
    const ElementUsage usage = CountElementUsage(program);
    std::printf("file: %s\n", path.c_str());
    std::printf("kind: ladder\n");
    std::printf("model: %s\n", ModelLabel(header.modelCode).c_str());
    std::printf("comment rows: %d\n", header.commentCount);
    std::printf("capacity: %d used, %d free\n", usage.usedCells, usage.FreeCapacity());
    if (truncated) std::printf("note: the file ends early; the missing part reads as blank\n");

    std::printf("\nrungs:\n");
    int shown = 0;
    // Rows are walked in display order, so comment rows appear interleaved with ladder lines. The
    // walk covers the ladder lines plus the comment count and is capped at kViewRows.
    for (int row = 0; row < kLadderLines + header.commentCount && row < kViewRows; ++row) {
        if (program.rowKinds.IsComment(row)) {
            bool any = false;
            for (const auto& l : program.comments[row].lines)
                if (!l.empty()) std::printf("     ; %s\n", Escaped(l).c_str()), any = true;
            if (!any) std::printf("     ;\n");
            ++shown;
            continue;
        }
        // How a row maps to a program line depends on the comment count. A result outside
        // 0..kLadderLines-1, or an empty line, is skipped and not counted as shown.
        const int line = ProgramLineOfRow(program, header.commentCount, row);
        if (line < 0 || line >= kLadderLines || LineEmpty(program.lines[line])) continue;
        std::printf("%03d  %s\n", line + 1, RungText(program.lines[line]).c_str());
        ++shown;
    }
    if (!shown) std::printf("  (empty)\n");

    std::printf("\nlinks:\n");
    int links = 0;
    for (int l = 0; l < kLadderLines; ++l)
        for (int slot = 0; slot < 3; ++slot)
            if (program.links[l].HasVertical(slot)) {
                std::printf("  line %03d connector %d joined to line %03d\n", l + 1, slot + 1, l);
                ++links;
            }
    if (!links) std::printf("  (none)\n");

    std::printf("\nfunction blocks (used or changed):\n");
    int blocks = 0;
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        const auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[k]; ++n) {
            // A block is listed when the ladder uses it or when its record differs from the
            // default. Only numbers 1 to kReachableBlocks for each kind are checked.
            if (!usage.IsUsed(kFunctionBlockLetters[k], n) && IsDefault(program.blocks, kind, n)) continue;
            std::printf("  %s\n", BlockText(program.blocks, kind, n).c_str());
            ++blocks;
        }
    }
    if (!blocks) std::printf("  (none)\n");

    std::printf("\nsymbols:\n");
    int symbols = 0;
    for (int i = 0; i < kSymbolCount; ++i)
        if (!program.symbols.symbols[i].empty()) {
            // The name is left-aligned in three columns so the symbol texts line up.
            std::printf("  %-3s %s\n", SymbolName(i).c_str(), Escaped(program.symbols.symbols[i]).c_str());
            ++symbols;
        }
    if (!symbols) std::printf("  (none)\n");

    std::printf("\ntitle:\n");
    // Every title field prints, with an empty field shown as its bare label. Labels, including the
    // colon, are padded to 11 characters so the values line up.
    for (int i = 0; i < kTitleFieldCount; ++i) {
        const std::string label = std::string(kTitleLabels[i]) + ":";
        if (header.title.fields[i].empty()) std::printf("  %s\n", label.c_str());
        else std::printf("  %-11s %s\n", label.c_str(), Escaped(header.title.fields[i]).c_str());
    }
}

using Json = nlohmann::ordered_json;

Json JsonContact(std::uint8_t kind, std::uint8_t number) {
    // A blank slot becomes JSON null. Any other slot gives its text together with the raw kind and
    // number bytes.
    if (kind == kBlank && number == kBlank) return nullptr;
    return Json{{"text", JsonText(ContactText(kind, number))}, {"kind", kind}, {"number", number}};
}

// Unlike ShowText, this lists every ladder line, every comment row and every reachable block,
// whether used or not, with raw values beside the formatted text. A script can therefore read the
// fields without parsing the text form.
void ShowJson(const std::string& path, const DocumentHeader& header, const LadderProgram& program, bool truncated) {
    const ElementUsage usage = CountElementUsage(program);
    Json j;
    j["file"] = JsonText(path);
    j["kind"] = "ladder";
    j["model"] = header.modelCode;
    j["modelName"] = JsonText(ModelName(header.modelCode));
    j["commentCount"] = header.commentCount;
    j["truncated"] = truncated;
    j["capacity"] = Json{{"used", usage.usedCells}, {"free", usage.FreeCapacity()}};

    Json lines = Json::array();
    for (int l = 0; l < kLadderLines; ++l) {
        const LadderLine& line = program.lines[l];
        Json one;
        one["line"] = l + 1;
        one["text"] = JsonText(RungText(line));
        Json contacts = Json::array(), connectors = Json::array(), links = Json::array();
        // The contacts array always holds three entries, with null for blank slots. The connectors
        // are the raw glyph codes, not the drawn text.
        for (int slot = 0; slot < 3; ++slot) contacts.push_back(JsonContact(line.ContactKind(slot), line.ContactNumber(slot)));
        for (int slot = 0; slot < 3; ++slot) connectors.push_back(line.Connector(slot));
        one["contacts"] = std::move(contacts);
        one["connectors"] = std::move(connectors);
        if (line.CoilKind() == kBlank && line.CoilNumber() == kBlank)
            one["coil"] = nullptr;
        else
            one["coil"] = Json{{"text", JsonText(CoilText(line))},
                               {"type", line.CoilType()},
                               {"kind", line.CoilKind()},
                               {"number", line.CoilNumber()}};
        // The raw link bytes are included as numbers; the decoded verticals follow in a separate
        // array.
        for (auto b : program.links[l].bytes) links.push_back(b);
        one["links"] = std::move(links);
        lines.push_back(std::move(one));
    }
    j["lines"] = std::move(lines);

    Json verticals = Json::array();
    for (int l = 0; l < kLadderLines; ++l)
        for (int slot = 0; slot < 3; ++slot)
            if (program.links[l].HasVertical(slot)) verticals.push_back(Json{{"line", l + 1}, {"connector", slot + 1}});
    j["verticalLinks"] = std::move(verticals);

    Json comments = Json::array();
    // Every comment row is listed by its 1-based view row, together with all its text lines,
    // including empty ones.
    for (int row = 0; row < kViewRows; ++row) {
        if (!program.rowKinds.IsComment(row)) continue;
        Json texts = Json::array();
        for (const auto& text : program.comments[row].lines) texts.push_back(JsonText(text));
        comments.push_back(Json{{"row", row + 1}, {"lines", std::move(texts)}});
    }
    j["comments"] = std::move(comments);

    Json blockList = Json::array();
    for (int k = 0; k < kFunctionBlockKinds; ++k) {
        const auto kind = static_cast<FunctionBlockKind>(k);
        for (int n = 1; n <= kReachableBlocks[k]; ++n) {
            const auto& blocks = program.blocks;
            Json b;
            b["name"] = std::string(1, kFunctionBlockLetters[k]) + std::to_string(n);
            // The used flag exposes the same test that the text form combines with IsDefault to
            // hide untouched blocks.
            b["used"] = usage.IsUsed(kFunctionBlockLetters[k], n);
            b["text"] = JsonText(BlockText(blocks, kind, n));
            b["bytes"] = Hex(blocks.Record(kind, n));
            // Stores an input under the given key in its two-character contact form, with a blank
            // input as two spaces.
            const auto input = [&b](const char* key, ContactRef c) { b[key] = JsonText(ContactRefText(c)); };
            switch (kind) {
            case FunctionBlockKind::Timer: {
                const auto& r = blocks.Timer(n);
                b["mode"] = r.Mode();
                b["preset1"] = r.Preset1();
                b["preset2"] = r.Preset2();
                b["timeBase1"] = r.TimeBase1();
                b["timeBase2"] = r.TimeBase2();
                input("reset", r.ResetInput());
                break;
            }
            case FunctionBlockKind::Counter: {
                const auto& r = blocks.Counter(n);
                b["mode"] = r.Mode();
                b["preset"] = r.Preset();
                input("direction", r.DirectionInput());
                input("reset", r.ResetInput());
                break;
            }
            case FunctionBlockKind::AnalogCompare: {
                const auto& r = blocks.AnalogCompare(n);
                b["mode"] = r.Mode();
                b["source"] = r.Source();
                b["unit"] = r.Unit();
                b["upperLimit"] = r.UpperLimit();
                b["lowerLimit"] = r.LowerLimit();
                break;
            }
            case FunctionBlockKind::EncoderCompare: {
                const auto& r = blocks.EncoderCompare(n);
                b["mode"] = r.Mode();
                b["presetA2"] = r.PresetA2();
                b["presetC"] = r.PresetC();
                input("inputA", r.InputA());
                input("inputB", r.InputB());
                break;
            }
            case FunctionBlockKind::ControlBlock: {
                const auto& r = blocks.ControlBlock(n);
                // The key names carry the units: times in tenths of a second, fixed frequencies in
                // hundredths of hertz.
                b["accelTenths"] = r.AccelTime();
                b["decelTenths"] = r.DecelTime();
                b["frequency1Source"] = r.Frequency1Source();
                b["frequency1Hundredths"] = r.Frequency1();
                b["frequency2Source"] = r.Frequency2Source();
                b["frequency2Hundredths"] = r.Frequency2();
                input("fwdRev", r.FwdRevInput());
                input("terminalControl", r.TerminalInput());
                break;
            }
            }
            blockList.push_back(std::move(b));
        }
    }
    j["functionBlocks"] = std::move(blockList);

    Json symbols = Json::object();
    // Every symbol slot is written, including empty ones, keyed by its two-character name.
    for (int i = 0; i < kSymbolCount; ++i) symbols[SymbolName(i)] = JsonText(program.symbols.symbols[i]);
    j["symbols"] = std::move(symbols);
    Json title = Json::object();
    for (int i = 0; i < kTitleFieldCount; ++i) title[kTitleKeys[i]] = JsonText(header.title.fields[i]);
    j["title"] = std::move(title);
    // Texts above 0x7E leave as \u00XX escapes: the output is plain ASCII whatever the file held.
    std::printf("%s\n", j.dump(-1, ' ', true).c_str());
}

// The kind of a file by its header; CannotOpen and NotThisFormat are reported here.
bool PeekKind(const std::string& path, FileKind& kind) {
    std::string raw;
    // Only the first 64 bytes are read. A text-form parameter file is recognised from them before
    // any binary header is examined.
    if (!ReadFileBytes(path, raw, 64)) {
        CliFail(path + ": " + ResText(res::kStrErrorOpeningFile));
        return false;
    }
    if (IsParameterText(raw)) {
        kind = FileKind::Parameters;
        return true;
    }
    ByteReader in(raw);
    char first[kHeaderBytes];
    // The first kHeaderBytes of the buffer are copied out so that RecogniseHeader can classify the
    // file.
    in.GetBytes(reinterpret_cast<std::uint8_t*>(first), kHeaderBytes);
    kind = RecogniseHeader(std::string_view(first, kHeaderBytes));
    if (kind == FileKind::Unknown) {
        CliFail(path + ": " + ResText(res::kStrNotOurFileFormat));
        return false;
    }
    return true;
}

int NotSupportedYet(const std::string& path, FileKind kind) {
    // Returns the status from CliFail. This is used when no parameter hooks are registered, or
    // when the ladder loader finds a compare or parameter file.
    return CliFail(path + ": " + (kind == FileKind::Comparison ? "compare" : "parameter") +
                   " files are not supported by this build yet");
}

// Loads a ladder file as Open does; reports failures and every change against the file, and
// returns false on failure.
bool LoadLadder(const std::string& path, DocumentHeader& header, LadderProgram& program, bool& truncated,
                bool& changed) {
    const LoadResult r = LoadLadderDocument(path, header, program);
    if (!r.Ok()) {
        // Failures are checked in order. A size in fileBytes gives the too-large text; otherwise a
        // resource message is used; with neither, the file is of a kind that the ladder side does
        // not handle.
        if (r.fileBytes) CliFail(path + ": " + TooLargeText(r.fileBytes));
        else if (r.messageId) CliFail(path + ": " + ResText(r.messageId));
        else NotSupportedYet(path, r.kind);
        return false;
    }
    truncated = r.truncated;
    // changed is true when the load reported any change, and ReportChanges prints each one against
    // the path.
    changed = !r.changes.empty();
    ReportChanges(path, r.changes);
    return true;
}

// Save As: the double-use check first, then the write.
int SaveLadderAs(const std::string& path, DocumentHeader& header, const LadderProgram& program) {
    // The double-use check runs before anything is written, so a program that uses an element
    // twice leaves the output file untouched.
    const DoubleUseResult doubleUse = CheckDoubleUse(program);
    if (doubleUse.usedTwice) return CliFail(path + ": not written: " + doubleUse.message);
    // errno is cleared so that any value it holds after the save comes from the save itself.
    errno = 0;
    const FileResult r = SaveLadderDocument(path, header, program);
    if (!r.Ok()) return CliFail(path + ": " + SaveFailureText(r));
    return kExitOk;
}

} // namespace

int RunNewLadder(const std::vector<std::string>& args) {
    CLI::App app("write a new, empty ladder file of a drive model", "new ladder");
    std::string model, out;
    app.add_option("--model", model, "the drive's horsepower code")->required();
    app.add_option("-o", out, "the file to write (.plc)")->required();
    int status = kExitOk;
    // When ParseCommand returns false, status already holds the exit code, whether for help or for
    // a parse error.
    if (!ParseCommand(app, args, status)) return status;
    // The output name is checked before the model code is parsed.
    if (const std::string why = OutputNameProblem(out, FileKind::Ladder); !why.empty()) return CliFail(why, kExitUsage);
    int32_t code = 0;
    if (!ParseModelCode(model, true, code)) return kExitUsage;

    // As New leaves the document: program reset with its connectors, symbols and title empty.
    DocumentHeader header;
    auto program = std::make_unique<LadderProgram>();
    // The connectors are refreshed after the reset so their glyphs match the reset lines. The
    // symbols, title, kind and model are set after the reset.
    ResetProgram(*program, header);
    RefreshConnectors(*program);
    program->symbols.Clear();
    header.title.Clear();
    header.kind = DocumentKind::PlcLadder;
    header.modelCode = static_cast<int>(code);
    return SaveLadderAs(out, header, *program);
}

int RunConvert(const std::vector<std::string>& args) {
    CLI::App app("load a file as Open does and write it as Save As does", "convert");
    std::vector<std::string> files;
    app.add_option("files", files, "IN OUT");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    if (files.size() != 2) return CliUsage("convert IN OUT");
    const std::string& in = files[0];
    const std::string& out = files[1];

    FileKind kind;
    // PeekKind prints its own error, so only the exit status is returned here.
    if (!PeekKind(in, kind)) return kExitFailed;
    // The output's name says what it holds: never a ladder under a parameter file's name.
    if (const std::string why = OutputNameProblem(out, kind); !why.empty()) return CliFail(why, kExitUsage);
    if (kind != FileKind::Ladder) {
        const auto& hooks = RegisteredParameterHooks();
        // Compare and parameter files go to the hooks that cli_params registers; if none are
        // registered, the command fails.
        return hooks.convert ? hooks.convert(in, out, kind) : NotSupportedYet(in, kind);
    }
    std::string inBytes;
    // The raw input is read up to one byte past the size limit and kept for ReportRewrite. The
    // result is not checked, because LoadLadder reports read failures itself.
    ReadFileBytes(in, inBytes, kMaxDocumentFileBytes + 1);
    DocumentHeader header;
    auto program = std::make_unique<LadderProgram>();
    bool truncated = false, changed = false;
    if (!LoadLadder(in, header, *program, truncated, changed)) return kExitFailed;
    const int saved = SaveLadderAs(out, header, *program);
    // The rewrite is reported only after a successful save, with changed saying whether the load
    // altered anything.
    if (saved == kExitOk) ReportRewrite(in, inBytes, out, changed);
    return saved;
}

int RunShow(const std::vector<std::string>& args) {
    CLI::App app("list a file in readable form", "show");
    std::vector<std::string> files;
    bool json = false;
    app.add_flag("--json", json, "as one JSON object");
    app.add_option("file", files, "FILE");
    int status = kExitOk;
    if (!ParseCommand(app, args, status)) return status;
    if (files.size() != 1) return CliUsage("show [--json] FILE");
    const std::string& path = files[0];

    FileKind kind;
    if (!PeekKind(path, kind)) return kExitFailed;
    if (kind != FileKind::Ladder) {
        const auto& hooks = RegisteredParameterHooks();
        // Compare and parameter files go to the show hook, which also receives the json flag.
        return hooks.show ? hooks.show(path, kind, json) : NotSupportedYet(path, kind);
    }
    DocumentHeader header;
    auto program = std::make_unique<LadderProgram>();
    bool truncated = false, changed = false;
    if (!LoadLadder(path, header, *program, truncated, changed)) return kExitFailed;
    // The same loaded program feeds either the JSON output or the text output.
    if (json) ShowJson(path, header, *program, truncated);
    else ShowText(path, header, *program, truncated);
    return kExitOk;
}
