// The open document in memory: the header every file kind shares and the ladder program with its
// grid, links, comment rows, function block settings and symbols. The byte layouts are those of the
// ladder file and of the drive; the named accessors sit on top of them.
#pragma once

#include "res/string_ids.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- sizes -------------------------------------------------------------------------------------
constexpr int kLadderLines = 40;
constexpr int kLineBytes = 12;
constexpr int kGridBytes = kLadderLines * kLineBytes;  // 480, without the spare byte
constexpr int kGridBytesWithSpare = kGridBytes + 1;   // 481, as the file stores them
constexpr int kViewRows = 160;
constexpr int kMaxComments = 120;
constexpr int kCommentLines = 4;
constexpr int kCommentLineCapacity = 51;
constexpr int kSymbolCount = 52;
constexpr int kSymbolCapacity = 12;
constexpr int kProgramCapacity = 160;  // 40 lines x (3 contacts + 1 coil)
constexpr int kDefaultModelCode = 1205;

// ---- document header ---------------------------------------------------------------------------
enum class DocumentKind : std::uint8_t {
    PlcLadder,           // ".plc"
    InverterParameters,  // ".vdx" or ".cmp"
};

enum class TitleField : int {
    Title,
    CompanyName,
    Programmer,
    Version,
    Date,
    Remark1,
    Remark2,
    Remark3,
};
constexpr int kTitleFieldCount = 8;
// Characters per field, without terminator, in TitleField order.
constexpr std::array<int, kTitleFieldCount> kTitleFieldCapacity = {26, 20, 24, 10, 10, 50, 50, 50};

struct TitleBlock {
    std::array<std::string, kTitleFieldCount> fields;

    std::string& operator[](TitleField f) { return fields[static_cast<int>(f)]; }
    const std::string& operator[](TitleField f) const { return fields[static_cast<int>(f)]; }
    void Clear() {
        for (auto& f : fields) f.clear();
    }
};

struct DocumentHeader {
    DocumentKind kind = DocumentKind::PlcLadder;
    int modelCode = kDefaultModelCode;  // 4 decimal digits in files
    bool Use50HzDefaults = true;        // chosen in model select; not stored in files
    TitleBlock title;
    std::string fileName = "None.plc";  // name part only
    std::string folder;                 // folder of the file; empty for a new document
    bool modified = false;
    int commentCount = 0;  // 0..120; the number of comment rows of the ladder program
};

// ---- ladder grid -------------------------------------------------------------------------------
// Connector glyph codes at grid bytes 2, 5, 8, as RefreshConnectors derives them.
constexpr std::uint8_t kGlyphNone = 0;
constexpr std::uint8_t kGlyphVerticalThrough = 1;  // vertical line up and down
constexpr std::uint8_t kGlyphJunctionDown = 2;     // junction, vertical going down
constexpr std::uint8_t kGlyphVerticalEnd = 9;      // vertical from above ending here
constexpr std::uint8_t kGlyphWire = '-';           // horizontal wire from the contact on the left

// Link bytes.
constexpr std::uint8_t kLinkElement = 1;   // element byte is not blank
constexpr std::uint8_t kLinkVertical = 3;  // vertical link to the line above at this connector

// Coil output types (grid byte 9).
constexpr std::uint8_t kCoilTypeNone = ' ';
constexpr std::uint8_t kCoilTypeNormal = 3;       // "["
constexpr std::uint8_t kCoilTypeRising = 0xEF;    // "^"
constexpr std::uint8_t kCoilTypeFalling = 0xF5;   // "v"
constexpr std::uint8_t kCoilTypePulse = 'P';      // "P"

constexpr std::uint8_t kBlank = ' ';

struct LadderLine {
    // Byte positions inside a line.
    static constexpr int kCoilType = 9;
    static constexpr int kCoilKind = 10;
    static constexpr int kCoilNumber = 11;
    static constexpr std::array<int, 3> kContactBytes = {0, 3, 6};
    static constexpr std::array<int, 3> kConnectorBytes = {2, 5, 8};

    // Editor column (0..6) to byte: contact columns 0, 2, 4; connector columns 1, 3, 5.
    static constexpr int ContactByte(int column) { return column + column / 2; }
    static constexpr int ConnectorByte(int column) { return column + (column + 1) / 2; }

    std::array<std::uint8_t, kLineBytes> bytes{};

    std::uint8_t& operator[](int i) { return bytes[static_cast<std::size_t>(i)]; }
    std::uint8_t operator[](int i) const { return bytes[static_cast<std::size_t>(i)]; }

    // Contact slot 0..2: kind byte and number byte.
    std::uint8_t ContactKind(int slot) const { return bytes[kContactBytes[slot]]; }
    std::uint8_t ContactNumber(int slot) const { return bytes[kContactBytes[slot] + 1]; }
    void SetContact(int slot, std::uint8_t kind, std::uint8_t number) {
        bytes[kContactBytes[slot]] = kind;
        bytes[kContactBytes[slot] + 1] = number;
    }
    std::uint8_t Connector(int slot) const { return bytes[kConnectorBytes[slot]]; }
    std::uint8_t CoilType() const { return bytes[kCoilType]; }
    std::uint8_t CoilKind() const { return bytes[kCoilKind]; }
    std::uint8_t CoilNumber() const { return bytes[kCoilNumber]; }
    void SetCoil(std::uint8_t type, std::uint8_t kind, std::uint8_t number) {
        bytes[kCoilType] = type;
        bytes[kCoilKind] = kind;
        bytes[kCoilNumber] = number;
    }
};

struct LineLinks {
    std::array<std::uint8_t, kLineBytes> bytes{};

    std::uint8_t& operator[](int i) { return bytes[static_cast<std::size_t>(i)]; }
    std::uint8_t operator[](int i) const { return bytes[static_cast<std::size_t>(i)]; }
    // Vertical link to the line above at connector slot 0..2.
    bool HasVertical(int slot) const { return bytes[LadderLine::kConnectorBytes[slot]] == kLinkVertical; }
};

struct RowKinds {
    static constexpr std::uint8_t kProgramRow = 0;
    static constexpr std::uint8_t kCommentRow = 1;
    std::array<std::uint8_t, kViewRows> bytes{};

    std::uint8_t& operator[](int r) { return bytes[static_cast<std::size_t>(r)]; }
    std::uint8_t operator[](int r) const { return bytes[static_cast<std::size_t>(r)]; }
    bool IsComment(int r) const { return r >= 0 && r < kViewRows && bytes[r] == kCommentRow; }
};

struct CommentBlock {
    std::array<std::string, kCommentLines> lines;  // at most 51 characters each
    void Clear() {
        for (auto& l : lines) l.clear();
    }
    bool Empty() const {
        for (const auto& l : lines)
            if (!l.empty()) return false;
        return true;
    }
};

// ---- function blocks ---------------------------------------------------------------------------
enum class FunctionBlockKind : int { Timer, Counter, AnalogCompare, EncoderCompare, ControlBlock };
constexpr int kFunctionBlockKinds = 5;
constexpr int kRecordsPerKind = 15;  // numbered 1..15
constexpr int kRecordBytes = 16;
// Numbers the editor reaches, per kind in FunctionBlockKind order.
constexpr std::array<int, kFunctionBlockKinds> kReachableBlocks = {8, 4, 4, 4, 8};
// Kind letter of each FunctionBlockKind.
constexpr std::array<char, kFunctionBlockKinds> kFunctionBlockLetters = {'T', 'C', 'G', 'H', 'F'};

// Packed BCD: two decimal digits per byte, first digit in the high nibble. Nibbles above 9 (never
// written by the program, possible in foreign files) are taken at face value.
int UnpackBcd2(std::uint8_t b);
std::uint8_t PackBcd2(int value);  // 0..99, taken modulo 100
int UnpackBcd4(std::uint8_t hi, std::uint8_t lo);
void PackBcd4(int value, std::uint8_t& hi, std::uint8_t& lo);  // 0..9999, taken modulo 10000
// Five digits: the first digit sits in a nibble of a shared byte, digits 2..5 in two bytes.
int UnpackBcd5(int firstDigit, std::uint8_t hi, std::uint8_t lo);
// Returns the first digit for the shared nibble; value taken modulo 100000.
int PackBcd5(int value, std::uint8_t& hi, std::uint8_t& lo);

// Element number byte: one upper-case hex digit. 'A'..'F' are 10..15, any other byte b is b - '0'.
int ElementNumber(std::uint8_t numberByte);
// 1..15 to '1'..'9', 'A'..'F'.
std::uint8_t ElementNumberByte(int number);

// An input of a function block: contact kind byte and number byte as in the grid.
struct ContactRef {
    std::uint8_t kind = 'I';
    std::uint8_t number = '1';
    bool operator==(const ContactRef&) const = default;
};

struct FunctionBlockRecord {
    std::array<std::uint8_t, kRecordBytes> bytes{};

    std::uint8_t& operator[](int i) { return bytes[static_cast<std::size_t>(i)]; }
    std::uint8_t operator[](int i) const { return bytes[static_cast<std::size_t>(i)]; }
    int Number() const { return bytes[0] & 0x0F; }

protected:
    int HighNibble(int i) const { return bytes[i] >> 4; }
    int LowNibble(int i) const { return bytes[i] & 0x0F; }
    void SetHighNibble(int i, int v) { bytes[i] = static_cast<std::uint8_t>((bytes[i] & 0x0F) | ((v & 0x0F) << 4)); }
    void SetLowNibble(int i, int v) { bytes[i] = static_cast<std::uint8_t>((bytes[i] & 0xF0) | (v & 0x0F)); }
    ContactRef Input(int i) const { return {bytes[i], bytes[i + 1]}; }
    void SetInput(int i, ContactRef c) {
        bytes[i] = c.kind;
        bytes[i + 1] = c.number;
    }
};

// Timer time bases.
constexpr int kTimeBase100ms = 1;  // "0.1Sec"
constexpr int kTimeBase1s = 2;     // "1 Sec"
constexpr int kTimeBase1min = 3;   // "1 Min"

struct TimerRecord : FunctionBlockRecord {
    int Mode() const { return HighNibble(1); }  // 1..7
    void SetMode(int mode) { bytes[1] = static_cast<std::uint8_t>((mode & 0x0F) << 4); }
    int Preset1() const { return UnpackBcd4(bytes[2], bytes[3]); }
    void SetPreset1(int v) { PackBcd4(v, bytes[2], bytes[3]); }
    int Preset2() const { return UnpackBcd4(bytes[4], bytes[5]); }  // mode 7 only
    void SetPreset2(int v) { PackBcd4(v, bytes[4], bytes[5]); }
    ContactRef ResetInput() const { return Input(6); }  // blank in modes 1, 5, 7
    void SetResetInput(ContactRef c) { SetInput(6, c); }
    int TimeBase1() const { return LowNibble(8); }
    int TimeBase2() const { return HighNibble(8); }  // meaningful in mode 7 only
    // Mode 7 keeps both bases; other modes store 0x10 + base 1.
    void SetTimeBases(int mode, int base1, int base2) {
        bytes[8] = mode == 7 ? static_cast<std::uint8_t>(((base2 & 0x0F) << 4) | (base1 & 0x0F))
                             : static_cast<std::uint8_t>(0x10 + (base1 & 0x0F));
    }
};

struct CounterRecord : FunctionBlockRecord {
    int Mode() const { return HighNibble(1); }  // 1..4
    void SetMode(int mode) { bytes[1] = static_cast<std::uint8_t>((mode & 0x0F) << 4); }
    int Preset() const { return UnpackBcd4(bytes[2], bytes[3]); }
    void SetPreset(int v) { PackBcd4(v, bytes[2], bytes[3]); }
    ContactRef DirectionInput() const { return Input(4); }
    void SetDirectionInput(ContactRef c) { SetInput(4, c); }
    ContactRef ResetInput() const { return Input(6); }
    void SetResetInput(ContactRef c) { SetInput(6, c); }
};

// Unit views of the analog sources V3..V5.
enum class AnalogUnit : int { Volt = 0, Amp = 1, Freq = 2, Scale = 3 };

struct AnalogCompareRecord : FunctionBlockRecord {
    int Mode() const { return HighNibble(1); }    // 1..3
    int Source() const { return LowNibble(1); }   // 1..7 = V1..V7
    void SetModeAndSource(int mode, int source) {
        bytes[1] = static_cast<std::uint8_t>(((mode & 0x0F) << 4) | (source & 0x0F));
    }
    int UpperLimit() const { return UnpackBcd5(HighNibble(6), bytes[2], bytes[3]); }
    void SetUpperLimit(int v) { SetHighNibble(6, PackBcd5(v, bytes[2], bytes[3])); }
    int LowerLimit() const { return UnpackBcd5(LowNibble(6), bytes[4], bytes[5]); }
    void SetLowerLimit(int v) { SetLowNibble(6, PackBcd5(v, bytes[4], bytes[5])); }
    int Unit() const { return bytes[7]; }  // AnalogUnit for sources 3..5, else 0
    void SetUnit(int unit) { bytes[7] = static_cast<std::uint8_t>(unit); }
};

struct EncoderCompareRecord : FunctionBlockRecord {
    int Mode() const { return HighNibble(1) + 1; }  // 1..2, stored as mode - 1
    void SetMode(int mode) { bytes[1] = static_cast<std::uint8_t>(((mode - 1) & 0x0F) << 4); }
    int PresetA2() const { return UnpackBcd5(HighNibble(10), bytes[2], bytes[3]); }
    void SetPresetA2(int v) { SetHighNibble(10, PackBcd5(v, bytes[2], bytes[3])); }
    int PresetC() const { return UnpackBcd5(LowNibble(10), bytes[4], bytes[5]); }
    void SetPresetC(int v) { SetLowNibble(10, PackBcd5(v, bytes[4], bytes[5])); }
    ContactRef InputA() const { return Input(6); }
    void SetInputA(ContactRef c) { SetInput(6, c); }
    ContactRef InputB() const { return Input(8); }
    void SetInputB(ContactRef c) { SetInput(8, c); }
};

// Frequency sources of a control block.
constexpr int kFrequencySourceValue = 0;  // "n": the stored value
constexpr int kFrequencySourceV3 = 1;
constexpr int kFrequencySourceV5 = 2;

struct ControlBlockRecord : FunctionBlockRecord {
    int Frequency1Source() const { return HighNibble(1); }
    int Frequency2Source() const { return LowNibble(1); }
    void SetFrequencySources(int s1, int s2) {
        bytes[1] = static_cast<std::uint8_t>(((s1 & 0x0F) << 4) | (s2 & 0x0F));
    }
    // Times in tenths of a second (1..36000), frequencies in hundredths of a hertz (0..65000).
    int AccelTime() const { return UnpackBcd5(HighNibble(14), bytes[2], bytes[3]); }
    void SetAccelTime(int v) { SetHighNibble(14, PackBcd5(v, bytes[2], bytes[3])); }
    int DecelTime() const { return UnpackBcd5(LowNibble(14), bytes[4], bytes[5]); }
    void SetDecelTime(int v) { SetLowNibble(14, PackBcd5(v, bytes[4], bytes[5])); }
    int Frequency1() const { return UnpackBcd5(HighNibble(15), bytes[6], bytes[7]); }
    void SetFrequency1(int v) { SetHighNibble(15, PackBcd5(v, bytes[6], bytes[7])); }
    int Frequency2() const { return UnpackBcd5(LowNibble(15), bytes[8], bytes[9]); }
    void SetFrequency2(int v) { SetLowNibble(15, PackBcd5(v, bytes[8], bytes[9])); }
    ContactRef FwdRevInput() const { return Input(10); }
    void SetFwdRevInput(ContactRef c) { SetInput(10, c); }
    ContactRef TerminalInput() const { return Input(12); }
    void SetTerminalInput(ContactRef c) { SetInput(12, c); }
};

static_assert(sizeof(TimerRecord) == kRecordBytes && sizeof(CounterRecord) == kRecordBytes &&
              sizeof(AnalogCompareRecord) == kRecordBytes && sizeof(EncoderCompareRecord) == kRecordBytes &&
              sizeof(ControlBlockRecord) == kRecordBytes);

struct FunctionBlockTable {
    // Index 0 holds record number 1.
    std::array<TimerRecord, kRecordsPerKind> timers;
    std::array<CounterRecord, kRecordsPerKind> counters;
    std::array<AnalogCompareRecord, kRecordsPerKind> analogCompares;
    std::array<EncoderCompareRecord, kRecordsPerKind> encoderCompares;
    std::array<ControlBlockRecord, kRecordsPerKind> controlBlocks;

    TimerRecord& Timer(int n) { return timers[static_cast<std::size_t>(n - 1)]; }
    const TimerRecord& Timer(int n) const { return timers[static_cast<std::size_t>(n - 1)]; }
    CounterRecord& Counter(int n) { return counters[static_cast<std::size_t>(n - 1)]; }
    const CounterRecord& Counter(int n) const { return counters[static_cast<std::size_t>(n - 1)]; }
    AnalogCompareRecord& AnalogCompare(int n) { return analogCompares[static_cast<std::size_t>(n - 1)]; }
    const AnalogCompareRecord& AnalogCompare(int n) const {
        return analogCompares[static_cast<std::size_t>(n - 1)];
    }
    EncoderCompareRecord& EncoderCompare(int n) { return encoderCompares[static_cast<std::size_t>(n - 1)]; }
    const EncoderCompareRecord& EncoderCompare(int n) const {
        return encoderCompares[static_cast<std::size_t>(n - 1)];
    }
    ControlBlockRecord& ControlBlock(int n) { return controlBlocks[static_cast<std::size_t>(n - 1)]; }
    const ControlBlockRecord& ControlBlock(int n) const {
        return controlBlocks[static_cast<std::size_t>(n - 1)];
    }
    // Any record by kind and number 1..15.
    FunctionBlockRecord& Record(FunctionBlockKind kind, int n);
    const FunctionBlockRecord& Record(FunctionBlockKind kind, int n) const;
};

// The default record of a kind and number, as ResetProgram leaves it.
FunctionBlockRecord DefaultRecord(FunctionBlockKind kind, int n);

// ---- symbols -----------------------------------------------------------------------------------
struct SymbolTable {
    // I1..I7, Q1..Q2, M1..MF, T1..T8, C1..C4, G1..G4, H1..H4, F1..F8: the ladder file order.
    std::array<std::string, kSymbolCount> symbols;

    void Clear() {
        for (auto& s : symbols) s.clear();
    }
};

struct SymbolGroup {
    char kind;  // upper-case letter
    int count;
};
constexpr std::array<SymbolGroup, 8> kSymbolGroups = {
    {{'I', 7}, {'Q', 2}, {'M', 15}, {'T', 8}, {'C', 4}, {'G', 4}, {'H', 4}, {'F', 8}}};

// Index into SymbolTable::symbols of a contact or coil (either case); -1 for blanks, wires, D and
// numbers out of range.
int SymbolIndex(std::uint8_t kind, std::uint8_t numberByte);
// Kind letter and number of a symbol index, for listings.
SymbolGroup SymbolKindOf(int index, int* number);

// ---- the program -------------------------------------------------------------------------------
struct LadderProgram {
    std::array<LadderLine, kLadderLines> lines;
    std::uint8_t spareGridByte = kBlank;
    std::array<LineLinks, kLadderLines> links;
    std::uint8_t spareLinkByte = 0;
    RowKinds rowKinds;
    std::array<CommentBlock, kViewRows> comments;  // by view row
    FunctionBlockTable blocks;
    SymbolTable symbols;

    LadderProgram();  // as ResetProgram leaves it, symbols empty

    // Flat access by grid byte 0..480, as the file and the live states index them.
    std::uint8_t& GridByte(int i);
    std::uint8_t GridByte(int i) const;
    std::uint8_t& LinkByte(int i);
    std::uint8_t LinkByte(int i) const;
};

// Grid and links blank, every function block record at its defaults, no comment rows.
// Symbols are left alone.
void ResetProgram(LadderProgram& program, DocumentHeader& header);

// Row kinds and comment texts cleared, comment count 0, modified set. The caller tells the views.
void ClearComments(LadderProgram& program, DocumentHeader& header);

// Program line shown at a view row (meaningful for program rows only).
int ProgramLineOfRow(const LadderProgram& program, int commentCount, int row);

// Element link flags from the grid, no vertical link on line 0, connector glyphs recomputed.
void RefreshConnectors(LadderProgram& program);

struct CoilRef {
    char kind;  // 'T', 'C', 'G', 'H' or 'F'
    int number;
    bool operator==(const CoilRef&) const = default;
};

struct DoubleUseResult {
    bool usedTwice = false;
    std::vector<CoilRef> coils;  // T1..T8, C1..C4, G1..G4, H1..H4, F1..F8 order
    std::string message;         // "Double Used !!", line break, "T3 C1 "; empty when none
    static constexpr int kCaptionId = res::kStrErrorMessage;
    static constexpr int kTextId = res::kStrDoubleUsed;
};

// The one-coil-one-line rule over the whole program. The caller beeps and shows the message.
DoubleUseResult CheckDoubleUse(const LadderProgram& program);

// Cells in use: contact cells (bytes 0, 3, 6) and coil cells (byte 10) that are not blank.
struct ElementUsage {
    int usedCells = 0;
    int edgeContacts = 0;  // D and d
    // used[k][n]: element n (1..15) of kind k in kSymbolGroups order (I Q M T C G H F) appears as a
    // contact or coil.
    std::array<std::array<bool, 16>, 8> used{};

    int FreeCapacity() const { return kProgramCapacity - usedCells; }
    bool IsUsed(char kind, int number) const;
};

ElementUsage CountElementUsage(const LadderProgram& program);
