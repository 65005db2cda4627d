/*
 * Edits one coil of a ladder line. The tab picks the coil kind (Q, M, T, C, G, H, F or blank), the
 * number list picks the element, and for function-block kinds the lower part of the dialog edits
 * that block's record. SetupWindow installs the input checks and lists, then runs BuildKind
 * (layout for the kind), LoadBlock (record into Impl and the fields), ShowMode and ShowUnits
 * (visibility that follows the lists) and RefreshValues (current values from the document's live
 * state). OnChange reruns the steps a change affects. CanClose normalizes, checks and stores the
 * fields, and notes a block write in monitor mode when the stored values changed.
 */
#include "ladder/ui/coil_out_edit.h"

#include "gui/host.h"
#include "model/res_text.h"
#include "res/string_ids.h"
#include "shell/app_document.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

// Controls of the dialog.
constexpr int kTabs = 101;
constexpr int kKindLetter = 106, kNumber = 105, kRangeText = 107;
constexpr int kFirstOutputType = 116; // 116..119: "[" "^" "v" "P"
constexpr int kModeLabel = 123, kMode = 121, kModeRange = 122, kModeText = 129;
constexpr int kBaseLabel = 127, kBase = 134, kArrow = 136, kSecondList = 141;
constexpr int kColumn1 = 143, kColumn2 = 144;
constexpr int kCurrentLabel = 114, kPresetLabel = 115;
constexpr int kCurrent1 = 102, kPreset1 = 103, kCurrent2 = 138, kPreset2 = 139;
constexpr int kUnitCurrent1 = 112, kUnitPreset1 = 113, kUnitCurrent2 = 137, kUnitPreset2 = 140;
constexpr int kAnalogCurrent = 153, kAnalogUnit = 147, kUpper = 151, kLower = 152;
constexpr int kAccel = 109, kDecel = 110, kAccDecSlash = 154, kAccDecUnit = 155;
constexpr int kSource1 = 145, kFrequency1 = 111, kFrequency1Live = 150, kArrow1 = 156,
              kFrequency1Unit = 157;
constexpr int kSource2 = 146, kFrequency2 = 149, kFrequency2Live = 148, kArrow2 = 158,
              kFrequency2Unit = 159;
constexpr int kDirectionGroup = 125, kDirectionKind = 124, kDirectionNumber = 120;
constexpr int kResetGroup = 135, kResetKind = 132, kResetNumber = 142;

// Everything the kinds show, hide and relabel inside the "Function" group and below it.
constexpr int kFunctionFields[] = {
    kBaseLabel,       kBase,           kArrow,          kSecondList,
    kColumn1,         kColumn2,        kCurrentLabel,   kPresetLabel,
    kCurrent1,        kPreset1,        kCurrent2,       kPreset2,
    kUnitCurrent1,    kUnitPreset1,    kUnitCurrent2,   kUnitPreset2,
    kAnalogCurrent,   kAnalogUnit,     kUpper,          kLower,
    kAccel,           kDecel,          kAccDecSlash,    kAccDecUnit,
    kSource1,         kFrequency1,     kFrequency1Live, kArrow1,
    kFrequency1Unit,  kSource2,        kFrequency2,     kFrequency2Live,
    kArrow2,          kFrequency2Unit, kDirectionGroup, kDirectionKind,
    kDirectionNumber, kResetGroup,     kResetKind,      kResetNumber};

// Tab index to kind letter, in the tab control's order. The last tab, ' ', is the blank coil, for
// which TypeByte and NumberByte give kBlank.
constexpr char kTabKinds[CoilOutEdit::kTabCount] = {'Q', 'M', 'T', 'C', 'G', 'H', 'F', ' '};
// Indexed by outputType_ 1..4, matching the four radio buttons from kFirstOutputType. Index 0 is
// never reached through TypeByte, because a blank kind returns kBlank before the table is used.
constexpr std::uint8_t kTypeBytes[5] = {kBlank, kCoilTypeNormal, kCoilTypeRising, kCoilTypeFalling,
                                        kCoilTypePulse};

// Upper-case hex digit of the low nibble only: 10 gives "A", 15 gives "F", 17 gives "1". The
// number and mode lists use it, so numbers above 9 match a 1..F range text.
std::string HexDigit(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%1X", n & 0x0F);
    return b;
}

// Any highest value not listed, including 0 and 4, falls to the 1..4 text. For a blank kind,
// BuildKind shows an empty text instead.
int RangeTextId(int highest) {
    switch (highest) {
    case 7:
        return res::kStrRange1To7;
    case 2:
        return res::kStrRange1To2;
    case 15:
        return res::kStrRange1ToF;
    case 8:
        return res::kStrRange1To8;
    case 3:
        return res::kStrRange1To3;
    default:
        return res::kStrRange1To4;
    }
}

// Kinds backed by a function-block record. Q, M and blank have no block fields.
bool IsBlock(char kind) {
    return kind == 'T' || kind == 'C' || kind == 'G' || kind == 'H' || kind == 'F';
}

// Only reached for kinds that pass IsBlock, so the default case covers 'T'.
FunctionBlockKind BlockKindOf(char kind) {
    switch (kind) {
    case 'C':
        return FunctionBlockKind::Counter;
    case 'G':
        return FunctionBlockKind::AnalogCompare;
    case 'H':
        return FunctionBlockKind::EncoderCompare;
    case 'F':
        return FunctionBlockKind::ControlBlock;
    default:
        return FunctionBlockKind::Timer;
    }
}

// Modes per kind and the string of mode 1's text.
int ModeCount(char kind) {
    switch (kind) {
    case 'T':
        return 7;
    case 'C':
        return 4;
    case 'G':
        return 3;
    case 'H':
        return 2;
    default:
        // Q, M, F and blank have no mode. ShowMode then clears the list, and BuildKind disables
        // it.
        return 0;
    }
}

// Mode texts are consecutive string ids, so ShowMode adds mode - 1. For example, timer mode 3 uses
// kStrTimerMode1 + 2.
int FirstModeText(char kind) {
    switch (kind) {
    case 'T':
        return res::kStrTimerMode1;
    case 'C':
        return res::kStrCounterMode1;
    case 'G':
        return res::kStrAnalogMode1;
    case 'H':
        return res::kStrEncoderMode1;
    default:
        return res::kStrNoMode;
    }
}

// Every base other than one minute is labeled in seconds, including the 0.1 s base.
int TimeUnitText(int base) {
    return base == kTimeBase1min ? res::kStrUnitMin : res::kStrUnitSec;
}

// Id 0 gives an empty string without calling LoadString.
std::string Text(int id) {
    return id ? LoadString(id) : std::string();
}

} // namespace

// Holds the list choices that the value formats depend on. The input-check lambdas capture a
// reference to it, so each check uses the current choice. base1, base2 and source are the list
// selection + 1, while unit, source1 and source2 are the list index itself.
struct CoilOutEdit::Impl {
    int mode = 1;
    int base1 = kTimeBase100ms, base2 = kTimeBase100ms; // timer
    int source = 1, unit = 0;                           // analog comparator
    int source1 = 0, source2 = 0;                       // control block
};

// Out-of-range arguments fall back: the tab to 0, the number to 1 when outside 1..15, and the
// output type to 1. The number is clamped against 15 for every kind; BuildKind later reduces it to
// the kind's own range.
CoilOutEdit::CoilOutEdit(gui::Window* parent, int line, int tab, int number, int outputType,
                         bool existingCoil, CoilLive live)
    : gui::Dialog(parent, 31), line_(line), tab_(tab >= 0 && tab < kTabCount ? tab : 0),
      number_(number >= 1 && number <= 15 ? number : 1),
      outputType_(outputType >= 1 && outputType <= 4 ? outputType : 1), existing_(existingCoil),
      live_(live), impl_(std::make_unique<Impl>()) {}

CoilOutEdit::~CoilOutEdit() = default;

// Linear search of kTabKinds; a letter not in the table gives -1.
int CoilOutEdit::TabOfKind(char kind) {
    for (int t = 0; t < kTabCount; ++t)
        if (kTabKinds[t] == kind) return t;
    return -1;
}

// Any outputType_ outside 1..4, such as 0 left from a blank coil, is written as the normal type.
std::uint8_t CoilOutEdit::TypeByte() const {
    return kind_ == ' ' ? kBlank
                        : kTypeBytes[outputType_ >= 1 && outputType_ <= 4 ? outputType_ : 1];
}
std::uint8_t CoilOutEdit::KindByte() const {
    return static_cast<std::uint8_t>(kind_);
}
// Blank coils write kBlank whatever number_ holds.
std::uint8_t CoilOutEdit::NumberByte() const {
    return kind_ == ' ' ? kBlank : ElementNumberByte(number_);
}

// ---- set-up ------------------------------------------------------------------------------------

namespace {

// Masks of the value fields; the format depends on the kind and the lists, so it is asked each
// time.
gui::InputCheck Masked(const std::string& text, FieldFormat format) {
    // Only Acceptable or Invalid is returned, never Intermediate.
    return FitsMask(text, format) ? gui::InputCheck::Acceptable : gui::InputCheck::Invalid;
}

} // namespace

// Order matters here. kind_ must be set before the checks run, because the lambdas read it. The
// lists are filled before BuildKind and LoadBlock select in them. ApplyLive comes last so that
// BuildKind's Enable calls do not re-enable the locked lists.
void CoilOutEdit::SetupWindow() {
    Impl& s = *impl_;
    // Drops any note left by an earlier dialog, so only this dialog's OK can set one.
    NotedBlockWrite().Clear();
    TabSelect(kTabs, tab_);
    // In any live state other than Off, the coil kind cannot be switched.
    if (live_ != CoilLive::Off) Enable(kTabs, false);
    // The four tooltips are consecutive string ids, one per output-type button.
    for (int i = 0; i < 4; ++i) SetToolTip(kFirstOutputType + i, LoadString(res::kStrFirstOutputTypeTip + i));
    kind_ = kTabKinds[tab_];

    // The value fields refuse what their format cannot hold.
    SetInputCheck(kPreset1, [this, &s](std::string& t) {
        // The accepted format follows the kind: timers by the first base, encoder A2 in five
        // digits, counters in four. Because this is evaluated on each edit, changing the base list
        // changes what the field accepts.
        return Masked(t, kind_ == 'T'   ? TimerPresetFormat(s.base1)
                         : kind_ == 'H' ? kFormatFiveDigits
                                        : kFormatFourDigits);
    });
    SetInputCheck(kPreset2, [this, &s](std::string& t) {
        // This field is the timer's second preset (mode 7) or the encoder's C value.
        return Masked(t, kind_ == 'T' ? TimerPresetFormat(s.base2) : kFormatFiveDigits);
    });
    // Both limits share the format chosen by the source and unit lists.
    SetInputCheck(
        kUpper, [&s](std::string& t) { return Masked(t, AnalogFormatOf(s.source, s.unit).field); });
    SetInputCheck(
        kLower, [&s](std::string& t) { return Masked(t, AnalogFormatOf(s.source, s.unit).field); });
    SetInputCheck(kAccel, [](std::string& t) { return Masked(t, kFormatTime); });
    SetInputCheck(kDecel, [](std::string& t) { return Masked(t, kFormatTime); });
    SetInputCheck(kFrequency1, [](std::string& t) { return Masked(t, kFormatHundredths); });
    SetInputCheck(kFrequency2, [](std::string& t) { return Masked(t, kFormatHundredths); });
    // Contact numbers: one character of the chosen kind's range, shown in capitals.
    for (auto [kindList, numberField] :
         {std::pair{kDirectionKind, kDirectionNumber}, std::pair{kResetKind, kResetNumber}}) {
        // The limit is one character, but the check below still refuses longer text, for example
        // pasted text.
        SetTextLimit(numberField, 1);
        SetInputCheck(numberField, [this, kindList](std::string& t) {
            // Empty counts as intermediate, so the field can be cleared while typing.
            if (t.empty()) return gui::InputCheck::Intermediate;
            if (t.size() != 1) return gui::InputCheck::Invalid;
            // When nothing is selected, or the index lies outside the 16 kinds, the first kind is
            // used.
            const int k = ComboSelection(kindList);
            const char kind = kContactKindList[k >= 0 && k < 16 ? k : 0];
            if (!ContactNumberAllowed(kind, t[0])) return gui::InputCheck::Invalid;
            // t is the field's text by reference, so a lower-case a–f that passed the check is
            // stored in capitals.
            if (t[0] >= 'a' && t[0] <= 'f') t[0] = static_cast<char>(t[0] - 'a' + 'A');
            return gui::InputCheck::Acceptable;
        });
        // Refilled on each setup, so the kind index taken from the program record maps to the same
        // entry.
        ComboClear(kindList);
        for (char k : kContactKindList)
            ComboAdd(kindList, std::string(1, k));
    }
    ComboClear(kSource1);
    ComboClear(kSource2);
    // The list position of each entry is the index stored in source1 or source2.
    for (int id : {res::kStrSourceN, res::kStrInputV1 + 2, res::kStrInputV1 + 4}) {
        ComboAdd(kSource1, Text(id));
        ComboAdd(kSource2, Text(id));
    }
    // Sets the constructor's type. BuildKind may still change it for kinds other than Q and M.
    SetCheck(kFirstOutputType + outputType_ - 1, true);
    BuildKind();
    LoadBlock();
    ApplyLive();
    // Only block kinds have current values to poll. The 400 ms period is the same as one simulator
    // scan.
    if (live_ != CoilLive::Off && IsBlock(kind_)) SetTimer(kTimerCoilValues, 400);
}

// Which controls the kind shows, their labels and lists.
void CoilOutEdit::BuildKind() {
    // Taken from tab_ again because a tab change in OnChange updates only tab_.
    kind_ = kTabKinds[tab_];
    const bool blank = kind_ == ' ';
    // Every kind-specific field is hidden first; each case below shows only its own fields.
    for (int id : kFunctionFields)
        ShowControl(id, false);

    // Number and output type.
    const int highest = blank ? 0 : HighestNumberOf(kind_);
    ComboClear(kNumber);
    for (int n = 1; n <= highest; ++n)
        ComboAdd(kNumber, HexDigit(n));
    // A number above the new range becomes 1, or 0 when blank. For example, number 9 with a
    // highest of 8 becomes 1.
    if (number_ > highest) number_ = highest ? 1 : 0;
    // With number 0, nothing is selected in the list.
    if (number_ > 0) ComboSelect(kNumber, number_ - 1);
    SetText(kKindLetter, blank ? std::string() : std::string(1, kind_));
    SetText(kRangeText, blank ? std::string() : Text(RangeTextId(highest)));
    Enable(kNumber, !blank);
    // Only Q and M offer all four output types. Every other kind is forced to the normal type and
    // can only pick button 1; a blank coil gets type 0 with all four buttons disabled.
    const bool anyType = kind_ == 'Q' || kind_ == 'M';
    if (!anyType) outputType_ = blank ? 0 : 1;
    for (int t = 1; t <= 4; ++t) {
        SetCheck(kFirstOutputType + t - 1, t == outputType_);
        Enable(kFirstOutputType + t - 1, anyType || (t == 1 && !blank));
    }

    // Mode.
    const int modes = ModeCount(kind_);
    ComboClear(kMode);
    for (int m = 1; m <= modes; ++m)
        ComboAdd(kMode, HexDigit(m));
    Enable(kMode, modes > 0);
    // For example, timers give 1..7, counters 1..4 and encoders 1..2. Control blocks have 0 modes
    // and get no range text.
    SetText(kModeRange, modes ? Text(RangeTextId(modes)) : std::string());
    // Placeholder text until ShowMode puts in the chosen mode's text.
    SetText(kModeText, blank ? std::string() : Text(res::kStrNoMode));
    for (int id : {kModeLabel, kMode, kModeRange, kModeText})
        ShowControl(id, !blank);

    auto show = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            ShowControl(id, true);
    };
    // For timers, only the first count is shown here. ShowMode adds the second list, the columns
    // and the second pair for mode 7.
    switch (kind_) {
    case 'T':
        SetText(kBaseLabel, Text(res::kStrTimeBaseLabel));
        SetText(kCurrentLabel, Text(res::kStrCurrentValueLabel));
        SetText(kPresetLabel, Text(res::kStrPresetValueLabel));
        // Both lists get the same three bases. LoadBlock selects base - 1, and OnChange stores
        // selection + 1.
        for (int list : {kBase, kSecondList}) {
            ComboClear(list);
            for (int id : {res::kStrTimeBase01Sec, res::kStrTimeBase1Sec, res::kStrTimeBase1Min})
                ComboAdd(list, Text(id));
        }
        show({kBaseLabel, kBase, kCurrentLabel, kCurrent1, kUnitCurrent1, kPresetLabel, kPreset1,
              kUnitPreset1});
        break;
    case 'C':
        SetText(kCurrentLabel, Text(res::kStrCurrentValueLabel));
        SetText(kPresetLabel, Text(res::kStrPresetValueLabel));
        SetText(kDirectionGroup, Text(res::kStrDirectionSetGroup));
        SetText(kResetGroup, Text(res::kStrResetInputGroup));
        show({kCurrentLabel, kCurrent1, kPresetLabel, kPreset1, kDirectionGroup, kDirectionKind,
              kDirectionNumber, kResetGroup, kResetKind, kResetNumber});
        break;
    case 'G':
        SetText(kBaseLabel, Text(res::kStrSelectLabel));
        SetText(kArrow, Text(res::kStrArrow));
        SetText(kCurrentLabel, Text(res::kStrCurrentValueLabel));
        SetText(kPresetLabel, Text(res::kStrUpperLowerLabel));
        SetText(kUnitPreset1, Text(res::kStrSlash));
        ComboClear(kBase);
        // Seven inputs; the selection + 1 is the analog source.
        for (int v = 0; v < 7; ++v)
            ComboAdd(kBase, Text(res::kStrInputV1 + v));
        ComboClear(kSecondList);
        for (int id :
             {res::kStrFormatVolt, res::kStrFormatAmp, res::kStrFormatFreq, res::kStrFormatScale})
            ComboAdd(kSecondList, Text(id));
        // The unit list is left hidden here. ShowUnits shows it only for a source with a unit
        // choice.
        show({kBaseLabel, kBase, kCurrentLabel, kAnalogCurrent, kAnalogUnit, kPresetLabel, kUpper,
              kUnitPreset1, kLower, kUnitPreset2});
        break;
    case 'H':
        SetText(kCurrentLabel, Text(res::kStrA1CLabel));
        SetText(kPresetLabel, Text(res::kStrA2Label));
        SetText(kUnitPreset1, Text(res::kStrCLabel));
        SetText(kDirectionGroup, Text(res::kStrDirectionSetGroup));
        SetText(kResetGroup, Text(res::kStrResetInputGroup));
        // For encoders, the preset fields hold A2 and C, as LoadBlock and ReadEncoder use them.
        show({kCurrentLabel, kCurrent1, kPresetLabel, kPreset1, kUnitPreset1, kPreset2,
              kDirectionGroup, kDirectionKind, kDirectionNumber, kResetGroup, kResetKind,
              kResetNumber});
        break;
    case 'F':
        SetText(kBaseLabel, Text(res::kStrAccDecLabel));
        SetText(kAccDecSlash, Text(res::kStrSlash));
        SetText(kAccDecUnit, Text(res::kStrUnitSec));
        SetText(kCurrentLabel, Text(res::kStrSetFreqLabel));
        SetText(kPresetLabel, Text(res::kStrSegFreqLabel));
        SetText(kArrow1, Text(res::kStrArrow));
        SetText(kArrow2, Text(res::kStrArrow));
        SetText(kFrequency1Unit, Text(res::kStrUnitHz));
        SetText(kFrequency2Unit, Text(res::kStrUnitHz));
        SetText(kDirectionGroup, Text(res::kStrFwdRevGroup));
        SetText(kResetGroup, Text(res::kStrTerminalControlGroup));
        // The frequency fields and live values are not shown here. ShowUnits picks either the
        // typed value or the arrow with the live value, per source.
        show({kBaseLabel, kAccel, kAccDecSlash, kDecel, kAccDecUnit, kCurrentLabel, kSource1,
              kFrequency1Unit, kPresetLabel, kSource2, kFrequency2Unit, kDirectionGroup,
              kDirectionKind, kDirectionNumber, kResetGroup, kResetKind, kResetNumber});
        break;
    default:
        break;
    }
}

// ---- loading a block ---------------------------------------------------------------------------

void CoilOutEdit::SetContactField(int kindList, int numberField, const ContactField& f) {
    ComboSelect(kindList, f.kindIndex);
    SetText(numberField, f.number);
}

ContactField CoilOutEdit::ContactFieldAt(int kindList, int numberField) const {
    ContactField f;
    f.kindIndex = ComboSelection(kindList);
    // A list with no selection is read as kind index 0.
    if (f.kindIndex < 0) f.kindIndex = 0;
    f.number = GetText(numberField);
    return f;
}

// Reads the record of kind_ and number_ from the document, not from earlier edits in the dialog,
// so switching the number or tab discards unsaved changes. Non-block kinds and number 0 only
// refresh the mode display.
void CoilOutEdit::LoadBlock() {
    Impl& s = *impl_;
    if (!IsBlock(kind_) || number_ < 1) {
        ShowMode();
        return;
    }
    FunctionBlockTable& blocks = TheDocument().program.blocks;
    switch (kind_) {
    case 'T': {
        const TimerFields f = LoadTimer(blocks.Timer(number_));
        s.mode = f.mode;
        s.base1 = f.base1;
        s.base2 = f.base2;
        // The lists are 0-based and the bases 1-based.
        ComboSelect(kBase, s.base1 - 1);
        ComboSelect(kSecondList, s.base2 - 1);
        SetText(kPreset1, f.preset1);
        SetText(kPreset2, f.preset2);
        SetContactField(kResetKind, kResetNumber, f.reset);
        break;
    }
    case 'C': {
        const CounterFields f = LoadCounter(blocks.Counter(number_));
        s.mode = f.mode;
        SetText(kPreset1, f.preset);
        SetContactField(kDirectionKind, kDirectionNumber, f.direction);
        SetContactField(kResetKind, kResetNumber, f.reset);
        break;
    }
    case 'G': {
        const AnalogFields f = LoadAnalog(blocks.AnalogCompare(number_));
        s.mode = f.mode;
        s.source = f.source;
        s.unit = f.unit;
        // source is 1-based while the unit list index is stored as is.
        ComboSelect(kBase, s.source - 1);
        ComboSelect(kSecondList, s.unit);
        SetText(kUpper, f.upper);
        SetText(kLower, f.lower);
        break;
    }
    case 'H': {
        const EncoderFields f = LoadEncoder(blocks.EncoderCompare(number_));
        s.mode = f.mode;
        SetText(kPreset1, f.a2);
        SetText(kPreset2, f.c);
        SetContactField(kDirectionKind, kDirectionNumber, f.direction);
        SetContactField(kResetKind, kResetNumber, f.reset);
        break;
    }
    case 'F': {
        const ControlFields f = LoadControl(blocks.ControlBlock(number_));
        // Control blocks have no mode. ShowMode returns early for 'F' because its mode count is 0.
        s.mode = 0;
        s.source1 = f.source1;
        s.source2 = f.source2;
        ComboSelect(kSource1, s.source1);
        ComboSelect(kSource2, s.source2);
        SetText(kAccel, f.accel);
        SetText(kDecel, f.decel);
        SetText(kFrequency1, f.frequency1);
        SetText(kFrequency2, f.frequency2);
        SetContactField(kDirectionKind, kDirectionNumber, f.fwdRev);
        SetContactField(kResetKind, kResetNumber, f.terminal);
        break;
    }
    default:
        break;
    }
    // ShowMode, ShowUnits and RefreshValues all read Impl, so they run only after it is filled
    // above.
    ShowMode();
    ShowUnits();
    RefreshValues();
}

// The mode's text and what the mode shows or enables.
void CoilOutEdit::ShowMode() {
    Impl& s = *impl_;
    const int modes = ModeCount(kind_);
    // Clears the selection. A blank coil gets no mode text; other kinds without modes say so.
    if (modes == 0) {
        ComboSelect(kMode, -1);
        SetText(kModeText, kind_ == ' ' ? std::string() : Text(res::kStrNoMode));
        return;
    }
    // A mode outside the kind's range, such as 0 from a record, is shown and kept as mode 1.
    if (s.mode < 1 || s.mode > modes) s.mode = 1;
    ComboSelect(kMode, s.mode - 1);
    SetText(kModeText, Text(FirstModeText(kind_) + s.mode - 1));
    if (kind_ == 'T') {
        // Only mode 7 uses the second count, with on and off columns; other modes hide the whole
        // second pair.
        const bool flash3 = s.mode == 7;
        SetText(kColumn1, Text(res::kStrColumnOn));
        SetText(kColumn2, Text(res::kStrColumnOff));
        for (int id :
             {kSecondList, kColumn1, kColumn2, kCurrent2, kUnitCurrent2, kPreset2, kUnitPreset2})
            ShowControl(id, flash3);
        const bool reset = TimerHasReset(s.mode);
        for (int id : {kResetGroup, kResetKind, kResetNumber})
            ShowControl(id, reset);
        // Restores the label because control blocks relabel this group, and BuildKind's timer case
        // does not set it.
        SetText(kResetGroup, Text(res::kStrResetInputGroup));
    } else if (kind_ == 'G') {
        // Mode 1 disables the upper limit, mode 2 the lower limit, and mode 3 leaves both enabled.
        Enable(kUpper, s.mode != 1);
        Enable(kLower, s.mode != 2);
    }
}

// Units and the fields that follow the lists: time units, analog format, frequency sources.
void CoilOutEdit::ShowUnits() {
    Impl& s = *impl_;
    if (kind_ == 'T') {
        SetText(kUnitCurrent1, Text(TimeUnitText(s.base1)));
        SetText(kUnitPreset1, Text(TimeUnitText(s.base1)));
        SetText(kUnitCurrent2, Text(TimeUnitText(s.base2)));
        SetText(kUnitPreset2, Text(TimeUnitText(s.base2)));
    } else if (kind_ == 'G') {
        // The arrow and unit list appear only for sources that offer a unit choice.
        const bool choice = SourceHasUnitChoice(s.source);
        ShowControl(kArrow, choice);
        ShowControl(kSecondList, choice);
        const std::string unit = Text(AnalogFormatOf(s.source, s.unit).unitTextId);
        SetText(kAnalogUnit, unit);
        // kUnitPreset2 follows the lower limit; kUnitPreset1 holds the slash set by BuildKind.
        SetText(kUnitPreset2, unit);
    } else if (kind_ == 'F') {
        // A typed value shows its field. Any other source shows the arrow and the live reading.
        const bool value1 = s.source1 == kFrequencySourceValue,
                   value2 = s.source2 == kFrequencySourceValue;
        ShowControl(kFrequency1, value1);
        ShowControl(kArrow1, !value1);
        ShowControl(kFrequency1Live, !value1);
        ShowControl(kFrequency2, value2);
        ShowControl(kArrow2, !value2);
        ShowControl(kFrequency2Live, !value2);
    }
}

// Current values from the live states.
void CoilOutEdit::RefreshValues() {
    Impl& s = *impl_;
    const AppDocument& doc = TheDocument();
    // A number outside 1..kBlockSlots-1 reads slot 0 of the live arrays.
    const int n = number_ >= 1 && number_ < kBlockSlots ? number_ : 0;
    switch (kind_) {
    case 'T':
        // Live timer values are formatted with the current base, so changing a base list changes
        // how the same value is shown.
        SetText(kCurrent1, FormatField(doc.live.timerValue[n], TimerPresetFormat(s.base1)));
        SetText(kCurrent2, FormatField(doc.live.timerValue2[n], TimerPresetFormat(s.base2)));
        break;
    case 'C':
        SetText(kCurrent1, FormatField(doc.live.counterValue[n], kFormatFourDigits));
        break;
    case 'H':
        SetText(kCurrent1, FormatField(doc.live.encoderValue[n], kFormatFiveDigits));
        break;
    case 'G': {
        const AnalogFormat format = AnalogFormatOf(s.source, s.unit);
        // The live value is chosen by source and unit, not by block number.
        SetText(kAnalogCurrent, AnalogFieldText(doc.analog.Value(s.source, s.unit), format));
        break;
    }
    case 'F': {
        // A frequency taken from V3 or V5 shows that input's "Freq." view.
        auto present = [&](int source) {
            // Any source other than V5 reads input 3. This is only reached for non-value sources,
            // through the guards below.
            const int input = source == kFrequencySourceV5 ? 5 : 3;
            return FormatField(doc.analog.Value(input, static_cast<int>(AnalogUnit::Freq)),
                               kFormatHundredths);
        };
        if (s.source1 != kFrequencySourceValue) SetText(kFrequency1Live, present(s.source1));
        if (s.source2 != kFrequencySourceValue) SetText(kFrequency2Live, present(s.source2));
        break;
    }
    default:
        break;
    }
}

// In live mode, only the current output type stays enabled, and the lists that change the block's
// layout are locked. The value fields stay editable.
void CoilOutEdit::ApplyLive() {
    if (live_ == CoilLive::Off) return;
    for (int t = 1; t <= 4; ++t)
        if (t != outputType_) Enable(kFirstOutputType + t - 1, false);
    for (int id : {kNumber, kMode, kBase, kSecondList, kSource1, kSource2, kDirectionKind,
                   kDirectionNumber, kResetKind, kResetNumber})
        Enable(id, false);
}

// ---- changes -----------------------------------------------------------------------------------

void CoilOutEdit::OnChange(int id) {
    Impl& s = *impl_;
    // Output type buttons only record the choice; no layout depends on it.
    if (id >= kFirstOutputType && id < kFirstOutputType + 4) {
        outputType_ = id - kFirstOutputType + 1;
        return;
    }
    switch (id) {
    // Number, type and mode restart at 1 before the rebuild, so LoadBlock shows block 1 of the new
    // kind.
    case kTabs: {
        const int tab = TabSelection(kTabs);
        if (tab < 0 || tab >= kTabCount) return;
        tab_ = tab;
        number_ = 1;
        outputType_ = 1;
        s.mode = 1;
        BuildKind();
        LoadBlock();
        break;
    }
    case kNumber:
        if (const int sel = ComboSelection(kNumber); sel >= 0) {
            number_ = sel + 1;
            LoadBlock();
        }
        break;
    case kMode:
        if (const int sel = ComboSelection(kMode); sel >= 0) {
            s.mode = sel + 1;
            ShowMode();
        }
        break;
    case kBase:
        if (const int sel = ComboSelection(kBase); sel >= 0) {
            if (kind_ == 'T') {
                // The preset text is converted from the old base to the new one, so s.base1 is
                // updated only after the old value has served as the source.
                SetText(kPreset1, RebaseTimerPreset(GetText(kPreset1), s.base1, sel + 1));
                s.base1 = sel + 1;
            } else if (kind_ == 'G') {
                // The old format must be taken before source changes, so the limits can be
                // converted from it.
                const AnalogFormat from = AnalogFormatOf(s.source, s.unit);
                s.source = sel + 1;
                const AnalogFormat to = AnalogFormatOf(s.source, s.unit);
                SetText(kUpper, RecapAnalogLimit(GetText(kUpper), from, to));
                SetText(kLower, RecapAnalogLimit(GetText(kLower), from, to));
            }
            ShowUnits();
            RefreshValues();
        }
        break;
    case kSecondList:
        if (const int sel = ComboSelection(kSecondList); sel >= 0) {
            if (kind_ == 'T') {
                SetText(kPreset2, RebaseTimerPreset(GetText(kPreset2), s.base2, sel + 1));
                s.base2 = sel + 1;
            } else if (kind_ == 'G') {
                const AnalogFormat from = AnalogFormatOf(s.source, s.unit);
                // The unit is the list index itself, while a source change above stores selection
                // + 1.
                s.unit = sel;
                const AnalogFormat to = AnalogFormatOf(s.source, s.unit);
                SetText(kUpper, RezeroAnalogLimit(GetText(kUpper), from, to));
                SetText(kLower, RezeroAnalogLimit(GetText(kLower), from, to));
            }
            ShowUnits();
            RefreshValues();
        }
        break;
    case kSource1:
    case kSource2:
        if (const int sel = ComboSelection(id); sel >= 0) {
            (id == kSource1 ? s.source1 : s.source2) = sel;
            ShowUnits();
            RefreshValues();
        }
        break;
    case kDirectionKind:
        // A new contact kind restarts its number at "1".
        SetText(kDirectionNumber, "1");
        break;
    case kResetKind:
        SetText(kResetNumber, "1");
        break;
    default:
        break;
    }
}

void CoilOutEdit::OnTimer(int id) {
    if (id == kTimerCoilValues) RefreshValues();
}

void CoilOutEdit::OnCommand(int id) {
    // Cancel stops the polling here; the OK path stops it in CanClose.
    if (id == gui::IdCancel) KillTimer(kTimerCoilValues);
    gui::Dialog::OnCommand(id);
}

// ---- OK ----------------------------------------------------------------------------------------

namespace {
// Beeps, reports the text, then focuses and selects the offending field so it can be retyped.
void Refuse(gui::Dialog& d, int field, const std::string& text) {
    gui::Beep();
    gui::MessageBox(text, LoadString(res::kStrErrorMessage), gui::MbOk | gui::MbIconInformation);
    d.SetFocus(field);
    d.SelectAll(field);
}
} // namespace

bool CoilOutEdit::CanClose() {
    // A blank coil stores nothing. Number and type become 0, and the accessors give kBlank bytes.
    if (kind_ == ' ') {
        number_ = 0;
        outputType_ = 0;
        KillTimer(kTimerCoilValues);
        return true;
    }
    // The value fields are read back and shown in their full format first (limits capped).
    RewriteValueFields();
    if (kind_ == 'F') {
        const BlockFieldError e = CheckControl(ReadControl());
        if (e != BlockFieldError::None) {
            // Any control error other than the accel, decel or first-frequency one is put on the
            // second frequency.
            const int field = e == BlockFieldError::AccelTime    ? kAccel
                              : e == BlockFieldError::DecelTime  ? kDecel
                              : e == BlockFieldError::Frequency1 ? kFrequency1
                                                                 : kFrequency2;
            Refuse(*this, field, LoadString(MessageOf(e)));
            return false;
        }
    } else if (kind_ == 'H') {
        const BlockFieldError e = CheckEncoder(ReadEncoder());
        if (e != BlockFieldError::None) {
            // Any encoder error other than A2 is put on the C field.
            Refuse(*this, e == BlockFieldError::A2 ? kPreset1 : kPreset2, LoadString(MessageOf(e)));
            return false;
        }
    }
    const int highest = HighestNumberOf(kind_);
    // Parsed from the list text. 0 means unreadable or above the kind's highest number, and
    // refuses OK.
    const int n = NumberFromText(GetText(kNumber), highest);
    if (n == 0) {
        Refuse(*this, kNumber, LoadString(res::kStrCoilNumberOverRange));
        return false;
    }
    number_ = n;

    LadderProgram& program = TheDocument().program;
    if (IsBlock(kind_)) {
        // The dialog opened on this line's coil and the kind, number and type are the same. The
        // double-use check is then skipped, so re-editing a block does not refuse its own coil.
        const bool unchanged = existing_ && line_ >= 0 && line_ < kLadderLines &&
                               program.lines[line_].CoilKind() == KindByte() &&
                               program.lines[line_].CoilNumber() == NumberByte() &&
                               program.lines[line_].CoilType() == TypeByte();
        if (!unchanged && CoilWouldBeDoubleUsed(program, kind_, number_, line_)) {
            gui::Beep();
            // The message starts with the coil's letter and hex number, for example "T3".
            gui::MessageBox(std::string(1, kind_) + HexDigit(number_) + "\n\n" +
                                LoadString(res::kStrDoubleUsed, 100),
                            LoadString(res::kStrErrorMessage), gui::MbOk | gui::MbIconInformation);
            return false;
        }
        const FunctionBlockKind blockKind = BlockKindOf(kind_);
        FunctionBlockRecord& record = program.blocks.Record(blockKind, number_);
        // Copied before storing so the written values can be compared afterward.
        const FunctionBlockRecord before = record;
        switch (kind_) {
        case 'T':
            // The cast relies on Record returning the record type that matches blockKind.
            StoreTimer(ReadTimer(), static_cast<TimerRecord&>(record));
            break;
        case 'C':
            StoreCounter(ReadCounter(), static_cast<CounterRecord&>(record));
            break;
        case 'G':
            StoreAnalog(ReadAnalog(), static_cast<AnalogCompareRecord&>(record));
            break;
        case 'H':
            StoreEncoder(ReadEncoder(), static_cast<EncoderCompareRecord&>(record));
            break;
        case 'F':
            StoreControl(ReadControl(), static_cast<ControlBlockRecord&>(record));
            break;
        default:
            break;
        }
        // Only in monitor mode, and only when the written values changed, is the block kind and
        // number noted for the owner to act on.
        if (live_ == CoilLive::Monitor && WrittenValuesDiffer(blockKind, before, record)) {
            NotedBlockWrite() = BlockWriteNote{WriteKindOf(blockKind), number_};
            noted_ = true;
        }
    }
    KillTimer(kTimerCoilValues);
    return true;
}

// Each value is parsed in its current format and written back in full form, so out-of-range limits
// are shown capped before they are checked.
void CoilOutEdit::RewriteValueFields() {
    const Impl& s = *impl_;
    auto rewrite = [this](int field, FieldFormat format) {
        SetText(field, FormatField(ReadField(GetText(field), format), format));
    };
    switch (kind_) {
    case 'T':
        rewrite(kPreset1, TimerPresetFormat(s.base1));
        rewrite(kPreset2, TimerPresetFormat(s.base2));
        break;
    case 'C':
        rewrite(kPreset1, kFormatFourDigits);
        break;
    case 'H':
        rewrite(kPreset1, kFormatFiveDigits);
        rewrite(kPreset2, kFormatFiveDigits);
        break;
    case 'G': {
        const AnalogFormat format = AnalogFormatOf(s.source, s.unit);
        for (int field : {kUpper, kLower})
            SetText(field, AnalogFieldText(ReadAnalogField(GetText(field), format), format));
        break;
    }
    case 'F':
        rewrite(kAccel, kFormatTime);
        rewrite(kDecel, kFormatTime);
        rewrite(kFrequency1, kFormatHundredths);
        rewrite(kFrequency2, kFormatHundredths);
        break;
    default:
        break;
    }
}

// Reads the dialog as shown, with no checking. CanClose rewrites and checks the fields before
// these are stored.
TimerFields CoilOutEdit::ReadTimer() const {
    const Impl& s = *impl_;
    TimerFields f;
    f.mode = s.mode;
    f.base1 = s.base1;
    f.base2 = s.base2;
    f.preset1 = GetText(kPreset1);
    f.preset2 = GetText(kPreset2);
    // The reset contact is read even for modes that hide its group.
    f.reset = ContactFieldAt(kResetKind, kResetNumber);
    return f;
}

CounterFields CoilOutEdit::ReadCounter() const {
    CounterFields f;
    f.mode = impl_->mode;
    f.preset = GetText(kPreset1);
    f.direction = ContactFieldAt(kDirectionKind, kDirectionNumber);
    f.reset = ContactFieldAt(kResetKind, kResetNumber);
    return f;
}

AnalogFields CoilOutEdit::ReadAnalog() const {
    AnalogFields f;
    f.mode = impl_->mode;
    f.source = impl_->source;
    f.unit = impl_->unit;
    f.upper = GetText(kUpper);
    f.lower = GetText(kLower);
    return f;
}

EncoderFields CoilOutEdit::ReadEncoder() const {
    EncoderFields f;
    f.mode = impl_->mode;
    // A2 and C come from the two preset fields, mirroring LoadBlock.
    f.a2 = GetText(kPreset1);
    f.c = GetText(kPreset2);
    f.direction = ContactFieldAt(kDirectionKind, kDirectionNumber);
    f.reset = ContactFieldAt(kResetKind, kResetNumber);
    return f;
}

ControlFields CoilOutEdit::ReadControl() const {
    ControlFields f;
    // Control blocks carry no mode.
    f.source1 = impl_->source1;
    f.source2 = impl_->source2;
    f.accel = GetText(kAccel);
    f.decel = GetText(kDecel);
    f.frequency1 = GetText(kFrequency1);
    f.frequency2 = GetText(kFrequency2);
    f.fwdRev = ContactFieldAt(kDirectionKind, kDirectionNumber);
    f.terminal = ContactFieldAt(kResetKind, kResetNumber);
    return f;
}
