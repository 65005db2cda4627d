// Dialog templates. Positions and sizes are dialog units. Ids for controls the owning classes
// do not address themselves: -1 for labels and frames nobody reads; 1 for OK and for the only
// button of a notice (Enter); 2 for Cancel, Quit or Close beside another button (Escape); 3 for
// Abort; 101.. for our own additions.
#include <array>

#include "res/lib/tables_internal.h"

namespace vdxres::data {

namespace {
using C = ControlKind;

// Font name that DLG passes for nearly every dialog; only the dialogs whose text must line up by
// character (21, 30, 31, 36, 37 and 47) take kCourier instead.
constexpr const char* kSans = "MS Sans Serif";
constexpr const char* kCourier = "Courier New";
// Shared by many controls in one dialog, so -1 never identifies a single control.
constexpr int kLabel = -1;

// Fixed-capacity control table that the constexpr lambdas below fill at compile time. Add writes
// at slot count and then raises count. The result initialises a constexpr variable, so an Add past
// N is an out-of-bounds access during constant evaluation and stops the build rather than
// overrunning at run time. Slots past count stay value-initialised, and DLG_LIST hands over only
// the first count of them.
template <std::size_t N> struct ControlList {
    std::array<Control, N> items{};
    int count = 0;
    constexpr void Add(const Control& c) { items[count++] = c; }
};

// Yields the element count of a real array as int. On a pointer it would give a wrong number,
// which is why ControlList tables go through DLG_LIST and use their own count instead.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

// ---- one-line notices: 1, 5, 6, 9, 12, 13 ("Communication Message"), 55, 56 -----------------
#define NOTICE(name, text, button)                                                                 \
    const Control name[] = {                                                                       \
        {kLabel, C::Static, text, 8, 10, 164, 10, kCenter},                                        \
        {1, C::DefButton, button, 65, 28, 50, 14, 0},                                              \
    }
// Worked geometry for every notice in a 180-wide dialog: the label runs from 8 to 172, leaving 8
// on each side. The 50-wide button at 65 has its centre at 90, half of 180.
NOTICE(kDlg1, "Build-in PLC Ladder is Disabled !!", "&Quit");
NOTICE(kDlg5, "TIME-OUT !!", "&Quit");
NOTICE(kDlg6, "Check Sum Error !!", "&Quit");
NOTICE(kDlg9, "VELDRIX Not Link With PC !!", "&Quit");
NOTICE(kDlg12, "PLC Ladder Must Quit Simulator !!", "&Quit");
NOTICE(kDlg13, "VELDRIX KELMORA PC Must Quit Monitor!!", "&Quit");
// Uses "OK" rather than "&Quit", but keeps id 1, so Enter still closes it.
NOTICE(kDlg55, "Write Parameter Successfully !!", "OK");
#undef NOTICE

// 56: the owner writes the drive's fault text into 101.
const Control kDlg56[] = {
    {101, C::Static, "", 8, 10, 164, 10, kCenter},
    {1, C::DefButton, "&Quit", 65, 28, 50, 14, 0},
};

// ---- questions with Continue / Abort: 11, 53, 54, 62 ------------------------------------------
const Control kDlg11[] = {
    {kLabel, C::Static, "Communication Error!!", 8, 10, 164, 10, kCenter},
    {1, C::DefButton, "&Continue", 28, 30, 50, 14, 0},
    {3, C::Button, "&Abort", 102, 30, 50, 14, 0},
};
// The label holds two lines split by "\n", so it is 18 high instead of 10. The buttons drop from
// 30 to 32, which is why dialog 53 is 52 high against 50 for 54. The button centres at 53 and 127
// sit symmetrically about 90.
const Control kDlg53[] = {
    {kLabel, C::Static, "TIME-OUT !!\nContinue to Next Station ?", 8, 8, 164, 18, kCenter},
    {1, C::DefButton, "&Continue", 28, 32, 50, 14, 0},
    {3, C::Button, "&Abort", 102, 32, 50, 14, 0},
};
// Same geometry as kDlg11; only the text and the caption in kDialogs differ.
const Control kDlg54[] = {
    {kLabel, C::Static, "Continue to Next Station ?", 8, 10, 164, 10, kCenter},
    {1, C::DefButton, "&Continue", 28, 30, 50, 14, 0},
    {3, C::Button, "&Abort", 102, 30, 50, 14, 0},
};
// 62: 101 receives "Communication Error !!", the word Station and the station number.
const Control kDlg62[] = {
    {101, C::Static, "", 8, 8, 164, 18, kCenter},
    {1, C::DefButton, "&Continue", 28, 32, 50, 14, 0},
    {3, C::Button, "&Abort", 102, 32, 50, 14, 0},
};

// ---- protocol errors 57..61 with the warning picture ----------------------------------------
#define PROTOCOL_ERROR(name, text)                                                                 \
    const Control name[] = {                                                                       \
        {kLabel, C::Picture, "AA", 8, 8, 18, 18, 0},                                               \
        {kLabel, C::Static, text, 34, 13, 138, 10, 0},                                             \
        {1, C::DefButton, "OK", 65, 34, 50, 14, 0},                                                \
    }
// The picture covers 8..26 across and 8..26 down. The text starts 8 units after it, at 34, and at
// y 13 its middle roughly meets the picture's middle at 17. The button sits at 34, hence the
// 54-unit dialog height for 57..61.
PROTOCOL_ERROR(kDlg57, "Function Code Error !");
PROTOCOL_ERROR(kDlg58, "Address Error !");
PROTOCOL_ERROR(kDlg59, "Data Amount Error !");
PROTOCOL_ERROR(kDlg60, "Data Over Range !");
// All five differ only in text; the caption "Error" and size come from their kDialogs entries.
PROTOCOL_ERROR(kDlg61, "Write Mode Error !");
#undef PROTOCOL_ERROR

// ---- shell ----------------------------------------------------------------------------------
const Control kDlg4[] = {
    {kLabel, C::Static, "Please Wait a Moment !", 8, 10, 124, 10, kCenter},
};

// The three lists sit 16 units apart (8, 24, 40) with their labels 2 lower, so the text lines up.
// The description box 104 runs from 60 to 144, inside the 152-unit height. OK and Cancel sit
// beside the lists at x 170.
const Control kDlg14[] = {
    {kLabel, C::Static, "Model :", 10, 10, 42, 8, 0},
    {101, C::ComboList, "", 54, 8, 100, 120, kVScroll},
    {kLabel, C::Static, "Frequency:", 10, 26, 42, 8, 0},
    {107, C::ComboList, "", 54, 24, 100, 40, 0},
    {kLabel, C::Static, "Program :", 10, 42, 42, 8, 0},
    {105, C::ComboList, "", 54, 40, 100, 40, 0},
    // Model descriptions run to 300 characters over eight lines.
    {104, C::Static, "", 10, 60, 210, 84, kBorder | kMultiline},
    {1, C::DefButton, "OK", 170, 8, 50, 14, 0},
    {2, C::Button, "Cancel", 170, 26, 50, 14, 0},
};

// OK (75 + 25) and the 150-wide button (25 + 75) both centre on 100, half the 200-unit width.
const Control kDlg22[] = {
    {kLabel, C::Picture, "ABOUT02", 10, 10, 34, 34, 0},
    {kLabel, C::Static, "VELDRIX KELMORA", 54, 14, 136, 10, 0},
    {kLabel, C::Static, "Version:1.1", 54, 28, 136, 10, 0},
    {1, C::DefButton, "OK", 75, 52, 50, 14, 0},
    // Opens the maker's page (string 8001) in the browser.
    {101, C::Button, "https://www.veldrix.com/", 25, 72, 150, 14, 0},
};

// The text carries id 101 instead of -1, so it is a control the owner can address and overwrite.
// Continue is id 1 and takes Enter.
const Control kDlg26[] = {
    {101, C::Static, "SAVE   OK !!", 10, 10, 100, 10, kCenter},
    {1, C::DefButton, "&Continue", 35, 28, 50, 14, 0},
};

// ---- ladder editor --------------------------------------------------------------------------
// The edits are wide enough for 51 characters of the fixed-width font and the edit's margins.
const Control kDlg21[] = {
    {125, C::Group, "", 2, 3, 250, 55, 0},        {102, C::Static, "Line 1:", 5, 12, 30, 8, 0},
    {101, C::Edit, "", 36, 10, 214, 11, 0},       {103, C::Static, "Line 2:", 5, 24, 30, 8, 0},
    {114, C::Edit, "", 36, 22, 214, 11, 0},       {104, C::Static, "Line 3:", 5, 36, 30, 8, 0},
    {115, C::Edit, "", 36, 34, 214, 11, 0},       {105, C::Static, "Line 4:", 5, 48, 30, 8, 0},
    {116, C::Edit, "", 36, 46, 214, 11, 0},       {1, C::DefButton, "OK", 70, 61, 50, 14, 0},
    {2, C::Button, "Cancel", 134, 61, 50, 14, 0},
};

// The dialog puts the program's "STR" and "STRNOT" pictures into 109 and 110 beside the radios.
const Control kDlg30[] = {
    {101, C::Tab, "I|Q|M|T|C|G|H|F|D|'-'|' '", 4, 4, 175, 14, 0},
    {108, C::Group, "Select Contact NO.", 7, 22, 169, 30, 0},
    {106, C::Static, "M", 15, 36, 8, 10, 0},
    {105, C::ComboEdit, "", 25, 34, 28, 80, kVScroll},
    {107, C::Static, "(1~9,A,B,C,D,E,F)", 58, 36, 112, 10, 0},
    {104, C::Group, "Contact Type", 7, 55, 169, 40, 0},
    {102, C::Radio, "STR", 15, 72, 32, 10, kGroupStart},
    {103, C::Radio, "STR NOT", 88, 72, 44, 10, 0},
    {109, C::Picture, "", 50, 66, 18, 16, 0},
    {110, C::Picture, "", 136, 66, 18, 16, 0},
    {1, C::DefButton, "OK", 35, 100, 50, 14, 0},
    {2, C::Button, "Cancel", 98, 100, 50, 14, 0},
};

// Coil dialog: the class shows, hides and relabels the fields by the chosen kind, so the
// timer, counter, comparator and control block fields share the rows of the "Function" group.
const Control kDlg31[] = {
    {101, C::Tab, "Q|M|T|C|G|H|F|' '", 4, 4, 268, 14, 0},
    {108, C::Group, "Select Coil NO.", 7, 22, 128, 28, 0},
    {106, C::Static, "T", 14, 35, 8, 10, 0},
    {105, C::ComboList, "", 24, 33, 28, 80, kVScroll},
    {107, C::Static, "(1~8)", 58, 35, 74, 10, 0},
    {104, C::Group, "Output Type", 140, 22, 129, 28, 0},
    {116, C::Radio, "[", 150, 35, 24, 10, kGroupStart},
    {117, C::Radio, "^", 180, 35, 24, 10, 0},
    {118, C::Radio, "v", 210, 35, 24, 10, 0},
    {119, C::Radio, "P", 240, 35, 24, 10, 0},

    {131, C::Group, "Function", 7, 53, 262, 116, 0},
    {123, C::Static, "Mode", 12, 66, 24, 10, 0},
    {121, C::ComboList, "", 40, 64, 28, 80, 0},
    {122, C::Static, "(1~7)", 72, 66, 40, 10, 0},
    {129, C::Static, "On-delay timer mode 1", 12, 79, 252, 18, kMultiline},
    // Time base (timer) or input and format (analog comparator); "-->" leads to the second list.
    {127, C::Static, "Time Base:", 12, 100, 56, 10, 0},
    {134, C::ComboList, "", 70, 98, 44, 80, 0},
    {136, C::Static, "-->", 118, 100, 14, 10, 0},
    {141, C::ComboList, "", 134, 98, 44, 80, 0},
    // Column titles of flash timer mode 3.
    {143, C::Static, "T1", 70, 114, 44, 9, kCenter},
    {144, C::Static, "T2", 134, 114, 44, 9, kCenter},
    {114, C::Static, "Current value:", 12, 128, 58, 10, 0},
    {102, C::Edit, "", 70, 126, 44, 12, kReadOnly | kRight},
    {112, C::Static, "Sec", 116, 128, 16, 10, 0},
    {138, C::Edit, "", 134, 126, 44, 12, kReadOnly | kRight},
    {137, C::Static, "Sec", 180, 128, 16, 10, 0},
    {115, C::Static, "Preset value:", 12, 144, 58, 10, 0},
    {103, C::Edit, "", 70, 142, 44, 12, kRight},
    {113, C::Static, "Sec", 116, 144, 16, 10, 0},
    {139, C::Edit, "", 134, 142, 44, 12, kRight},
    {140, C::Static, "Sec", 180, 144, 16, 10, 0},
    // Analog comparator: present value, then upper " / " lower limit.
    {153, C::Edit, "", 70, 126, 44, 12, kReadOnly | kRight},
    {147, C::Static, "Hz", 116, 128, 16, 10, 0},
    {151, C::Edit, "", 70, 142, 44, 12, kRight},
    {152, C::Edit, "", 134, 142, 44, 12, kRight},
    // Control block: acceleration / deceleration time, set and segment frequency with their
    // sources ("n" or an analog input, whose value then shows read-only in 150 / 148).
    // 154..159: the slash and units of that row and the arrows and units of the frequency rows.
    {109, C::Edit, "", 70, 98, 44, 12, kRight},
    {154, C::Static, " / ", 116, 100, 16, 10, kCenter},
    {110, C::Edit, "", 134, 98, 44, 12, kRight},
    {155, C::Static, "Sec", 180, 100, 16, 10, 0},
    {145, C::ComboList, "", 70, 126, 28, 60, 0},
    {156, C::Static, "-->", 100, 128, 16, 10, 0},
    {111, C::Edit, "", 118, 126, 44, 12, kRight},
    {150, C::Edit, "", 118, 126, 44, 12, kReadOnly | kRight},
    {157, C::Static, "Hz", 164, 128, 16, 10, 0},
    {146, C::ComboList, "", 70, 142, 28, 60, 0},
    {158, C::Static, "-->", 100, 144, 16, 10, 0},
    {149, C::Edit, "", 118, 142, 44, 12, kRight},
    {148, C::Edit, "", 118, 142, 44, 12, kReadOnly | kRight},
    {159, C::Static, "Hz", 164, 144, 16, 10, 0},

    // Relabelled "FWD/REV" and "Terminal Control" for a control block.
    {125, C::Group, "Direction Set", 7, 172, 128, 28, 0},
    {124, C::ComboList, "", 14, 183, 30, 120, kVScroll},
    {120, C::Edit, "", 48, 183, 16, 12, kUpperCase},
    {135, C::Group, "Reset Input", 141, 172, 128, 28, 0},
    {132, C::ComboList, "", 148, 183, 30, 120, kVScroll},
    {142, C::Edit, "", 182, 183, 16, 12, kUpperCase},
    {1, C::DefButton, "OK", 80, 206, 50, 14, 0},
    {2, C::Button, "Cancel", 146, 206, 50, 14, 0},
};

// Symbol table: 15 rows of label and edit field; the class writes the labels per page.
constexpr int kSymbolRowLabel[15] = {150, 151, 176, 177, 178, 179, 180, 181,
                                     182, 183, 184, 185, 186, 187, 188};
// Entry k of this array and entry k of kSymbolRowLabel form row k, so the two arrays must stay in
// step. The ids are not contiguous: 113 and 114 come first, then 163..175.
constexpr int kSymbolRowEdit[15] = {113, 114, 163, 164, 165, 166, 167, 168,
                                    169, 170, 171, 172, 173, 174, 175};
// The lambda adds 2 headers, 30 row controls, 1 group with 8 radios, 1 group with 3 radios and 2
// buttons: 47 controls, within the capacity of 64.
constexpr auto kDlg16 = [] {
    ControlList<64> l;
    l.Add({134, C::Static, "Label", 10, 6, 30, 8, 0});
    l.Add({136, C::Static, "Symbol", 44, 6, 60, 8, 0});
    for (int k = 0; k < 15; ++k) {
        // Rows are 13 apart and the edits 12 high, leaving one unit between them. Row 0 starts at
        // 18 and row 14 at 200, so the last edit ends at 212 inside the 218 height. Labels sit 2
        // lower to line up with the edit text. The buttons at y 196 lie right of x 116, so they do
        // not cross the rows.
        const int y = 18 + 13 * k;
        l.Add({kSymbolRowLabel[k], C::Static, "", 10, y + 2, 30, 8, 0});
        l.Add({kSymbolRowEdit[k], C::Edit, "", 44, y, 62, 12, 0});
    }
    // Order matters: radio i gets id 102 + i, so "I" is 102 and "F" is 109. Another kind would
    // take 110, the next group's id.
    const char* kinds[8] = {"I (Input Contact)",     "Q (Output Contact/Coil)",
                            "M (Auxiliary Contact)", "T (Timer Contact)",
                            "C (Counter Contact)",   "G (Analog Contact)",
                            "H (Encoder Contact)",   "F (Control Contact)"};
    // The group spans y 4..116. The last radio, at 16 + 12 * 7 = 100, ends at 110 inside it.
    l.Add({101, C::Group, "Contact/Coil", 116, 4, 136, 112, 0});
    // Only i == 0 carries kGroupStart, so the eight radios start one group at 102. The 0u keeps
    // both branches of the conditional unsigned, like the flag.
    for (int i = 0; i < 8; ++i)
        l.Add({102 + i, C::Radio, kinds[i], 124, 16 + 12 * i, 124, 10, i == 0 ? kGroupStart : 0u});
    l.Add({110, C::Group, "Display Enable", 116, 120, 136, 50, 0});
    // The three display radios use 111, 112 and 115, because 113 and 114 are already the first two
    // symbol-row edits.
    l.Add({111, C::Radio, "Contact/Coil", 124, 132, 120, 10, kGroupStart});
    l.Add({112, C::Radio, "Symbol", 124, 144, 120, 10, 0});
    l.Add({115, C::Radio, "Both", 124, 156, 120, 10, 0});
    l.Add({1, C::DefButton, "OK", 124, 196, 56, 14, 0});
    l.Add({2, C::Button, "Cancel", 192, 196, 56, 14, 0});
    return l;
}();

// Two radio groups, each opened by kGroupStart: what to find (105 for a contact or coil, typed
// into the 20-wide edit 107; 106 for a symbol, typed into the 52-wide edit 108) and the direction
// (103, 104). kDialogs makes it a modeless tool.
const Control kDlg34[] = {
    {kLabel, C::Group, "Find What ?", 7, 4, 124, 50, 0},
    {105, C::Radio, "Contact/Coil:", 14, 16, 58, 10, kGroupStart},
    {106, C::Radio, "Symbol:", 14, 34, 58, 10, 0},
    {107, C::Edit, "", 74, 14, 20, 12, 0},
    {108, C::Edit, "", 74, 32, 52, 12, 0},
    {kLabel, C::Group, "Direction:", 136, 4, 58, 50, 0},
    {103, C::Radio, "Up", 144, 18, 40, 10, kGroupStart},
    {104, C::Radio, "Down", 144, 34, 40, 10, 0},
    {1, C::DefButton, "&Next", 40, 60, 50, 14, 0},
    {2, C::Button, "&Quit", 110, 60, 50, 14, 0},
};

// Like kDlg34 but with a third direction, "All Range" (109), and the extra button 110. "Next/&Ok"
// keeps id 1, so Enter steps to the next match.
const Control kDlg35[] = {
    {kLabel, C::Group, "Replace What ?", 7, 4, 132, 50, 0},
    {kLabel, C::Static, "Contact/Coil to Find:", 14, 18, 90, 8, 0},
    {107, C::Edit, "", 108, 16, 22, 12, 0},
    {kLabel, C::Static, "New Contact/Coil:", 14, 36, 90, 8, 0},
    {108, C::Edit, "", 108, 34, 22, 12, 0},
    {kLabel, C::Group, "Direction:", 144, 4, 70, 50, 0},
    {103, C::Radio, "Up", 150, 15, 58, 10, kGroupStart},
    {104, C::Radio, "Down", 150, 27, 58, 10, 0},
    {109, C::Radio, "All Range", 150, 39, 58, 10, 0},
    {1, C::DefButton, "Next/&Ok", 14, 60, 60, 14, 0},
    {110, C::Button, "Change &All", 80, 60, 60, 14, 0},
    {2, C::Button, "&Quit", 146, 60, 60, 14, 0},
};

// ---- symbol-free tool windows -----------------------------------------------------------------
// Input Status Tool: per signal an "o" (on) box over an "x" (off) box, four rows of signals.
struct InputRow {
    // Text drawn left of the row, at x 2.
    const char* kindLabel;
    // How many of the seven digits/on/off slots are used; entries past it are never read.
    int count;
    const char* digits[7];
    // Ids of the "o" boxes, index for index with digits.
    int on[7];
    // Ids of the "x" boxes, index for index with digits and on.
    int off[7];
};
constexpr InputRow kInputRows[4] = {
    {"I:",
     7,
     {"1", "2", "3", "4", "5", "6", "7"},
     {101, 102, 103, 104, 105, 106, 108},
     {119, 120, 121, 122, 142, 143, 109}},
    {"M:",
     6,
     {"1", "2", "3", "4", "5", "6"},
     {125, 126, 127, 128, 129, 130},
     {164, 165, 166, 167, 168, 169}},
    {"M:",
     6,
     {"7", "8", "9", "A", "B", "C"},
     {131, 132, 133, 134, 135, 136},
     {176, 177, 178, 179, 180, 181}},
    {"M:", 3, {"D", "E", "F"}, {139, 140, 141}, {185, 186, 187}},
};
// Each row adds 1 kind label, 3 controls per signal and the On and Off labels. That is 24 + 21 +
// 21 + 12 = 78, plus the note 190 makes 79 of the 80 slots, so a further row or signal must raise
// the capacity.
constexpr auto kDlg36 = [] {
    ControlList<80> l;
    for (int r = 0; r < 4; ++r) {
        const InputRow& row = kInputRows[r];
        // Rows start at 3, 35, 67 and 99. A row uses y to y + 30 (digit, on box at +9, off box at
        // +20), so 32 leaves two spare units. The last row ends at 129, just above the note at
        // 131.
        const int y = 3 + 32 * r;
        l.Add({kLabel, C::Static, row.kindLabel, 2, y + 10, 10, 8, 0});
        for (int i = 0; i < row.count; ++i) {
            // The columns are 9 wide and touch. The seventh starts at 14 + 54 = 68 and ends at 77,
            // before the On and Off labels at x 80.
            const int x = 14 + 9 * i;
            l.Add({kLabel, C::Static, row.digits[i], x, y, 9, 8, kCenter});
            // Push-like check boxes, so each signal shows its on state and its off state as two
            // separate toggles.
            l.Add({row.on[i], C::Check, "o", x, y + 9, 9, 10, kPushLike});
            l.Add({row.off[i], C::Check, "x", x, y + 20, 9, 10, kPushLike});
        }
        // Placed one unit below the box rows (y + 9, y + 20) so the text centres on the 10-high
        // boxes.
        l.Add({kLabel, C::Static, "On", 80, y + 10, 22, 8, 0});
        l.Add({kLabel, C::Static, "Off", 80, y + 21, 22, 8, 0});
    }
    // Why inputs are greyed, where the user looks for it.
    l.Add({190, C::Static, "", 2, 131, 101, 26, kMultiline});
    // Returned by value into the constexpr kDlg36, so the whole table exists at compile time.
    return l;
}();

// The caret line 146 sits under the value box; both use the fixed-pitch font so that the
// caret texts point at single digits.
const Control kDlg37[] = {
    {kLabel, C::Group, "Analog Value", 4, 2, 122, 56, 0},
    {102, C::ComboList, "", 10, 13, 24, 80, 0},
    {105, C::ComboList, "", 40, 13, 40, 60, 0},
    {114, C::Edit, "", 10, 29, 40, 12, kReadOnly},
    {103, C::Static, "V", 54, 31, 16, 8, 0},
    {146, C::Static, "^     ", 10, 42, 40, 8, 0},
    {116, C::Button, "->", 74, 28, 18, 14, 0},
    {117, C::Button, "-", 94, 28, 14, 14, 0},
    {118, C::Button, "+", 110, 28, 14, 14, 0},
};

const Control kDlg47[] = {
    {kLabel, C::Group, "Encoder Value", 4, 2, 122, 56, 0},
    {114, C::Edit, "", 10, 15, 44, 12, kReadOnly},
    {146, C::Static, "     ^ ", 10, 28, 44, 8, 0},
    {116, C::Button, "->", 62, 14, 18, 14, 0},
    {117, C::Button, "-", 82, 14, 14, 14, 0},
    {118, C::Button, "+", 98, 14, 14, 14, 0},
    {101, C::Button, "Set", 62, 34, 50, 14, 0},
};

// Value rows are 14 apart, from 26 to 110, with labels 2 lower. The readable fields are the sunken
// statics 122 and 115..120, plus 101, 104 and 106 for the run state, direction and fault. The unit
// labels are -1.
const Control kDlg46[] = {
    {101, C::Static, "STOP", 6, 5, 46, 14, kCenter | kBorder},
    {104, C::Static, "FWD >>", 58, 5, 46, 14, kCenter | kBorder},
    {kLabel, C::Static, "Set freq.", 6, 28, 48, 8, 0},
    {122, C::Static, "", 56, 26, 34, 12, kRight | kSunken},
    {kLabel, C::Static, "Hz", 92, 28, 14, 8, 0},
    {kLabel, C::Static, "Output freq.", 6, 42, 48, 8, 0},
    {115, C::Static, "", 56, 40, 34, 12, kRight | kSunken},
    {kLabel, C::Static, "Hz", 92, 42, 14, 8, 0},
    {kLabel, C::Static, "Output volt.", 6, 56, 48, 8, 0},
    {116, C::Static, "", 56, 54, 34, 12, kRight | kSunken},
    {kLabel, C::Static, "V", 92, 56, 14, 8, 0},
    {kLabel, C::Static, "Output amp.", 6, 70, 48, 8, 0},
    {117, C::Static, "", 56, 68, 34, 12, kRight | kSunken},
    {kLabel, C::Static, "A", 92, 70, 14, 8, 0},
    {kLabel, C::Static, "Output power", 6, 84, 48, 8, 0},
    {118, C::Static, "", 56, 82, 34, 12, kRight | kSunken},
    {kLabel, C::Static, "W", 92, 84, 14, 8, 0},
    {kLabel, C::Static, "Output torque", 6, 98, 48, 8, 0},
    {119, C::Static, "", 56, 96, 34, 12, kRight | kSunken},
    {kLabel, C::Static, "%", 92, 98, 14, 8, 0},
    {kLabel, C::Static, "Bus volt.", 6, 112, 48, 8, 0},
    {120, C::Static, "", 56, 110, 34, 12, kRight | kSunken},
    {kLabel, C::Static, "V", 92, 112, 14, 8, 0},
    {kLabel, C::Static, "Error message:", 6, 130, 50, 8, 0},
    {106, C::Static, "", 56, 128, 48, 12, kSunken},
};

// ---- link, stations, read and write -------------------------------------------------------------
const Control kDlg3[] = {
    {kLabel, C::Static, "COM Port :", 10, 10, 40, 8, 0},
    {102, C::ComboList, "", 52, 8, 36, 100, 0},
    {128, C::Button, "Default setting", 150, 7, 72, 14, 0},
    {kLabel, C::Group, "Baud Rate", 7, 26, 216, 24, 0},
    {113, C::Radio, "4800", 14, 37, 40, 10, kGroupStart},
    {114, C::Radio, "9600", 62, 37, 40, 10, 0},
    {115, C::Radio, "19200", 110, 37, 44, 10, 0},
    {116, C::Radio, "38400", 160, 37, 44, 10, 0},
    {kLabel, C::Group, "Data Bits", 7, 54, 104, 24, 0},
    {119, C::Radio, "7 bits", 14, 65, 40, 10, kGroupStart},
    {120, C::Radio, "8 bits", 60, 65, 40, 10, 0},
    {kLabel, C::Group, "Stop Bits", 119, 54, 104, 24, 0},
    {126, C::Radio, "1 bit", 126, 65, 40, 10, kGroupStart},
    {127, C::Radio, "2 bits", 172, 65, 40, 10, 0},
    {kLabel, C::Group, "Parity", 7, 82, 216, 24, 0},
    {122, C::Radio, "None", 14, 93, 40, 10, kGroupStart},
    {123, C::Radio, "Even", 62, 93, 40, 10, 0},
    {124, C::Radio, "Odd", 110, 93, 40, 10, 0},
    {kLabel, C::Group, "Station", 7, 110, 216, 26, 0},
    {108, C::Radio, "Single", 14, 121, 36, 10, kGroupStart},
    {109, C::Radio, "All of the Inverter", 130, 121, 88, 10, 0},
    {110, C::Edit, "", 52, 119, 70, 12, 0},
    // Our addition: how long a probe listens, for slow device servers; empty takes it from the line.
    {kLabel, C::Static, "Probe time-out :", 10, 144, 60, 8, 0},
    {131, C::Edit, "", 72, 142, 28, 12, 0},
    {kLabel, C::Static, "ms (1-500; empty: from the line)", 104, 144, 118, 8, 0},
    {1, C::DefButton, "&Link", 14, 160, 56, 14, 0},
    {106, C::Button, "&Unlink", 87, 160, 56, 14, 0},
    {2, C::Button, "&Close", 160, 160, 56, 14, 0},
    // Our addition: what the last link to a list or to every station found.
    {kLabel, C::Static, "Found by the last scan:", 7, 180, 216, 8, 0},
    {130, C::ListBox, "", 7, 190, 216, 40, kVScroll},
};

// 2 and 50 belong to one class, which reads the station list 103.
const Control kDlg2[] = {
    {kLabel, C::Static, "Station :", 10, 12, 40, 8, 0},
    {103, C::ComboList, "", 52, 10, 40, 100, kVScroll},
    {kLabel, C::Group, "Default", 7, 28, 146, 28, 0},
    {106, C::ComboList, "", 52, 38, 44, 40, 0},
    {1, C::DefButton, "OK", 24, 62, 50, 14, 0},
    {2, C::Button, "Cancel", 86, 62, 50, 14, 0},
};
// kDlg2 without its "Default" group. OK and Cancel move up by 28 (62 to 34), exactly as the height
// shrinks from 82 to 54. Ids 103, 1 and 2 stay the same, so one class serves both.
const Control kDlg50[] = {
    {kLabel, C::Static, "Station :", 10, 12, 40, 8, 0},
    {103, C::ComboList, "", 52, 10, 40, 100, kVScroll},
    {1, C::DefButton, "OK", 24, 34, 50, 14, 0},
    {2, C::Button, "Cancel", 86, 34, 50, 14, 0},
};

// The station list 106 and the file type list 104 share x 96. "Online Edit" is the check box 103.
const Control kDlg40[] = {
    {kLabel, C::Static, "Read From Station :", 10, 10, 82, 8, 0},
    {106, C::ComboList, "", 96, 8, 40, 100, kVScroll},
    {kLabel, C::Static, "File Type Select :", 10, 28, 82, 8, 0},
    {104, C::ComboList, "", 96, 26, 84, 40, 0},
    {103, C::Check, "Online Edit", 96, 44, 70, 10, 0},
    {1, C::DefButton, "OK", 30, 64, 50, 14, 0},
    {2, C::Button, "Cancel", 100, 64, 50, 14, 0},
};

// The edit 104 sits on the "Single" row, right after the 40-wide radio (14..54). "All of the
// Inverter" is the second radio of the group 103 opens.
const Control kDlg41[] = {
    {103, C::Radio, "Single", 14, 12, 40, 10, kGroupStart},
    {106, C::Radio, "All of the Inverter", 14, 30, 100, 10, 0},
    {104, C::Edit, "", 56, 10, 80, 12, 0},
    {1, C::DefButton, "OK", 30, 52, 50, 14, 0},
    {2, C::Button, "Cancel", 100, 52, 50, 14, 0},
};

// 106 follows 103 in the table although it is drawn lower, so in table order the two radios come
// before the next kGroupStart at 102, which opens the monitor-kind pair 102/105 in the unnamed
// frame. The combo 104 goes with the single station and the edit 109 with all stations.
const Control kDlg42[] = {
    {103, C::Radio, "Single Station :", 10, 10, 72, 10, kGroupStart},
    {106, C::Radio, "All Stations :", 10, 58, 72, 10, 0},
    {104, C::ComboList, "", 84, 8, 40, 100, kVScroll},
    {kLabel, C::Group, "", 20, 22, 170, 32, 0},
    {102, C::Radio, "Monitor Inverter Status", 28, 30, 120, 10, kGroupStart},
    {105, C::Radio, "Monitor Ladder Program", 28, 41, 120, 10, 0},
    {109, C::Edit, "", 84, 56, 80, 12, 0},
    {kLabel, C::Static, "( Monitor Inverter Status Only )", 20, 72, 170, 8, 0},
    {1, C::DefButton, "OK", 40, 92, 50, 14, 0},
    {2, C::Button, "Cancel", 110, 92, 50, 14, 0},
};

// The 270-wide edit fills the 290-wide dialog but for 10 units on each side.
const Control kDlg44[] = {
    {kLabel, C::Static, "Station :", 10, 10, 40, 8, 0},
    {103, C::ComboList, "", 52, 8, 40, 100, kVScroll},
    {kLabel, C::Static, "Description :", 10, 28, 60, 8, 0},
    {104, C::Edit, "", 10, 38, 270, 12, 0},
    {1, C::DefButton, "OK", 80, 58, 50, 14, 0},
    {2, C::Button, "Cancel", 160, 58, 50, 14, 0},
};

// ---- passwords ----------------------------------------------------------------------------------
constexpr std::uint32_t kPasswordField = kPassword | kCenter | kNumber;
// Unlike the labels of kDlg29 and kDlg63, this label has id 103 instead of -1, so the owner can
// reach and retitle it.
const Control kDlg20[] = {
    {103, C::Static, "Password:", 8, 14, 36, 8, 0},
    {101, C::Edit, "", 45, 12, 60, 12, kPasswordField},
    {1, C::DefButton, "OK", 18, 36, 50, 14, 0},
    {2, C::Button, "Cancel", 82, 36, 50, 14, 0},
};
// Same field and buttons as kDlg20, but the caption is a group frame and everything sits 3 or 4
// units lower.
const Control kDlg29[] = {
    {kLabel, C::Group, "Password:", 7, 4, 136, 28, 0},
    {101, C::Edit, "", 45, 15, 60, 12, kPasswordField},
    {1, C::DefButton, "OK", 18, 40, 50, 14, 0},
    {2, C::Button, "Cancel", 82, 40, 50, 14, 0},
};
// 101 takes the old password and 102 the new one; both use kPasswordField.
const Control kDlg33[] = {
    {kLabel, C::Static, "Old :", 20, 12, 24, 8, 0},
    {101, C::Edit, "", 48, 10, 60, 12, kPasswordField},
    {kLabel, C::Static, "New :", 20, 30, 24, 8, 0},
    {102, C::Edit, "", 48, 28, 60, 12, kPasswordField},
    {1, C::DefButton, "OK", 18, 52, 50, 14, 0},
    {2, C::Button, "Cancel", 82, 52, 50, 14, 0},
};
// Same as kDlg29 with a prompt line above, so the frame, field and buttons move down by 16.
const Control kDlg63[] = {
    {kLabel, C::Static, "Please Confirm Password.", 10, 8, 130, 8, 0},
    {kLabel, C::Group, "Password:", 7, 20, 136, 28, 0},
    {101, C::Edit, "", 45, 31, 60, 12, kPasswordField},
    {1, C::DefButton, "OK", 18, 56, 50, 14, 0},
    {2, C::Button, "Cancel", 82, 56, 50, 14, 0},
};

// ---- parameters ---------------------------------------------------------------------------------
// The in-place value editor: a borderless strip over the setting cell.
const Control kDlg45[] = {
    {101, C::Edit, "", -1, -1, 33, 12, 0},
    {1, C::DefButton, "OK", 35, 0, 29, 12, 0},
    {2, C::Button, "X", 67, -2, 10, 10, 0},
};

// Find in the parameter list: a code such as 3-00, or words of a parameter's name.
const Control kDlg64[] = {
    {kLabel, C::Static, "Code or name:", 7, 9, 50, 10, 0},
    {101, C::Edit, "", 60, 7, 110, 12, 0},
    {1, C::DefButton, "&Next", 38, 28, 50, 14, 0},
    {2, C::Button, "&Quit", 98, 28, 50, 14, 0},
};

// Each read-only path edit has its button beside it: 101 with 103, and 104 with 105.
const Control kDlg48[] = {
    {kLabel, C::Group, "Select Files", 7, 4, 246, 50, 0},
    {101, C::Edit, "", 14, 16, 170, 12, kReadOnly},
    {103, C::Button, "File&1 Path...", 190, 15, 56, 14, 0},
    {104, C::Edit, "", 14, 34, 170, 12, kReadOnly},
    {105, C::Button, "File&2 Path...", 190, 33, 56, 14, 0},
    {1, C::DefButton, "OK", 70, 60, 50, 14, 0},
    {2, C::Button, "Cancel", 140, 60, 50, 14, 0},
};

// kDlg48 with a third pair (106/107) and a "Default" group holding model 109 and frequency 112.
// The path rows are 18 apart (16, 34, 52), and the frame grows from 50 to 68 to hold the third
// one.
const Control kDlg49[] = {
    {kLabel, C::Group, "Select Files", 7, 4, 246, 68, 0},
    {101, C::Edit, "", 14, 16, 170, 12, kReadOnly},
    {103, C::Button, "File&1 Path...", 190, 15, 56, 14, 0},
    {104, C::Edit, "", 14, 34, 170, 12, kReadOnly},
    {105, C::Button, "File&2 Path...", 190, 33, 56, 14, 0},
    {106, C::Edit, "", 14, 52, 170, 12, kReadOnly},
    {107, C::Button, "File&3 Path...", 190, 51, 56, 14, 0},
    {kLabel, C::Group, "Default", 7, 76, 246, 28, 0},
    {kLabel, C::Static, "Model :", 14, 88, 30, 8, 0},
    {109, C::ComboList, "", 46, 86, 80, 120, kVScroll},
    {kLabel, C::Static, "Frequency:", 134, 88, 40, 8, 0},
    {112, C::ComboList, "", 176, 86, 50, 40, 0},
    {1, C::DefButton, "OK", 70, 108, 50, 14, 0},
    {2, C::Button, "Cancel", 140, 108, 50, 14, 0},
};

// ---- printing -----------------------------------------------------------------------------------
const Control kDlg18[] = {
    {kLabel, C::Static, "Title:", 10, 10, 56, 8, 0},
    {113, C::Edit, "", 70, 8, 110, 12, 0},
    {kLabel, C::Static, "Company name:", 10, 26, 56, 8, 0},
    {111, C::Edit, "", 70, 24, 90, 12, 0},
    {kLabel, C::Static, "Programer:", 10, 42, 56, 8, 0},
    {103, C::Edit, "", 70, 40, 102, 12, 0},
    {kLabel, C::Static, "Version:", 190, 10, 40, 8, 0},
    {115, C::Edit, "", 232, 8, 60, 12, 0},
    {kLabel, C::Static, "Date :", 190, 26, 40, 8, 0},
    {105, C::Edit, "", 232, 24, 60, 12, 0},
    {kLabel, C::Static, "Page:", 190, 42, 40, 8, 0},
    {kLabel, C::Static, "  /", 232, 42, 30, 8, 0},
    {kLabel, C::Static, "Remark:", 10, 60, 56, 8, 0},
    {112, C::Edit, "", 70, 58, 222, 12, 0},
    {117, C::Edit, "", 70, 74, 222, 12, 0},
    {107, C::Edit, "", 70, 90, 222, 12, 0},
    {1, C::DefButton, "OK", 90, 114, 50, 14, 0},
    {2, C::Button, "Cancel", 160, 114, 50, 14, 0},
};

// 24 (ladder) and 52 (parameters) share the controls; 52 shows only the title choice. The range
// label is two labels around the first field, so that "to" shows whatever the font's blank width.
#define PRINT_SET(name, ladderOnly)                                                                \
    const Control name[] = {                                                                       \
        {105, C::Group, "Print Set", 7, 6, 186, 76, 0},                                            \
        {101, C::Check, "Print Title", 16, 18, 80, 10, 0},                                         \
        {102, C::Check, "Print Symbol", 16, 30, 80, 10, ladderOnly},                               \
        {103, C::Check, "Print Comment Line", 100, 18, 88, 10, ladderOnly},                        \
        {104, C::Check, "Print Function Block", 100, 30, 88, 10, ladderOnly},                      \
        {106, C::Check, "Print HMI/Text", 100, 42, 88, 10, kHidden},                               \
        {107, C::Static, "Print From Line =", 16, 62, 58, 8, ladderOnly},                          \
        {108, C::Edit, "001", 75, 60, 18, 12, kNumber | (ladderOnly)},                             \
        {kLabel, C::Static, "to", 96, 62, 10, 8, ladderOnly},                                      \
        {109, C::Edit, "320", 108, 60, 18, 12, kNumber | (ladderOnly)},                            \
        {1, C::DefButton, "OK", 14, 90, 50, 14, 0},                                                \
        {2, C::Button, "Cancel", 75, 90, 50, 14, 0},                                               \
        {110, C::Button, "Pre&view", 136, 90, 50, 14, 0},                                          \
    }
// With 0 every check and the line range show. The edits start at "001" and "320".
PRINT_SET(kDlg24, 0u);
// kHidden is ORed into the ladder-only checks and the whole line range, so this table shows only
// "Print Title" (101) and the buttons; 106 is hidden in both tables.
PRINT_SET(kDlg52, kHidden);
#undef PRINT_SET

// ---- station monitor ----------------------------------------------------------------------------
// One station panel, 100 units wide; the single-station dialog has one, the all-station dialog
// five side by side. Labels the class never touches are -1.
struct PanelIds {
    int title; // 0: no title box (single-station dialog, whose caption names the station)
    // Ids of the two framed status boxes at the panel's top.
    int run, direction;
    // The set-frequency value, its edit box and its Set button.
    int setFreq, setFreqEdit, setFreqButton;
    // Read-only value boxes of the CURRENT rows after the first, in the order AddPanel draws them.
    int outFreq, volt, amp, power, torque, bus;
    // The six terminal toggles S1..S6, in that order.
    int s[6];
    int ain, r1, r2, reset, fault;
    int runButton, stopButton, fwdButton, revButton;
    // Function-number list, its read-only data, the new-data edit and its Set button.
    int funNo, funData, setData, setDataButton;
    int link, unlink; // 0: none
};

// Stacks one 100-wide panel from top down. The title is 12 high; y0 = top + 16 holds the status
// boxes; g1 = y0 + 16 holds CURRENT (118 high); g2 = g1 + 120 holds the terminals (66 high); g3 =
// g2 + 68 holds CONTROL (74 high); the link row is at g3 + 78. With top 2: y0 18, g1 34, g2 154,
// g3 222, link row 300. Without title and link the panel adds 51 controls; each of them adds one
// or two more.
template <std::size_t N>
constexpr void AddPanel(ControlList<N>& l, int x, int top, const PanelIds& p) {
    if (p.title) l.Add({p.title, C::Edit, "", x + 2, top, 96, 12, kReadOnly});
    const int y0 = top + 16;
    l.Add({p.run, C::Static, "STOP", x + 4, y0, 44, 12, kCenter | kBorder});
    l.Add({p.direction, C::Static, "FWD >>", x + 52, y0, 44, 12, kCenter | kBorder});

    const int g1 = y0 + 16;
    l.Add({kLabel, C::Group, "CURRENT", x + 2, g1, 96, 118, 0});
    struct Row {
        const char* label;
        int id;
        const char* unit;
    };
    const Row rows[7] = {{"Set freq.", p.setFreq, "Hz"}, {"Output freq.", p.outFreq, "Hz"},
                         {"Output volt.", p.volt, "V"},  {"Output amp.", p.amp, "A"},
                         {"Output power", p.power, "W"}, {"Output torque", p.torque, "%"},
                         {"Bus volt.", p.bus, "V"}};
    for (int k = 0; k < 7; ++k) {
        // The set frequency entry takes the line under the set frequency.
        const int y = g1 + 12 + 13 * k + (k > 0 ? 13 : 0);
        l.Add({kLabel, C::Static, rows[k].label, x + 5, y + 2, 46, 8, 0});
        // The 30-wide value box spans x + 51..x + 81; the unit follows at x + 83.
        l.Add({rows[k].id, C::Static, "", x + 51, y, 30, 11, kRight | kSunken});
        l.Add({kLabel, C::Static, rows[k].unit, x + 83, y + 2, 13, 8, 0});
    }
    // Same x as the value boxes above, on the line the row loop leaves free.
    l.Add({p.setFreqEdit, C::Edit, "", x + 51, g1 + 25, 30, 12, 0});
    l.Add({p.setFreqButton, C::Button, "Set", x + 82, g1 + 25, 14, 12, 0});

    const int g2 = g1 + 120;
    l.Add({kLabel, C::Group, "TM2 status", x + 2, g2, 96, 66, 0});
    const char* terminals[6] = {"S1", "S2", "S3", "S4", "S5", "S6"};
    // Toggles are 14 wide and 15 apart; S6 starts at x + 80 and ends at x + 94, inside the group
    // that ends at x + 98.
    for (int i = 0; i < 6; ++i)
        l.Add({p.s[i], C::Check, terminals[i], x + 5 + 15 * i, g2 + 10, 14, 12, kPushLike});
    l.Add({p.ain, C::Check, "AIN", x + 5, g2 + 24, 20, 12, kPushLike});
    l.Add({p.r1, C::Check, "R1", x + 27, g2 + 24, 14, 12, kPushLike});
    l.Add({p.r2, C::Check, "R2", x + 43, g2 + 24, 14, 12, kPushLike});
    l.Add({p.reset, C::Button, "Abnormity Reset", x + 5, g2 + 38, 90, 12, 0});
    l.Add({kLabel, C::Static, "Error message:", x + 5, g2 + 54, 50, 8, 0});
    l.Add({p.fault, C::Static, "", x + 55, g2 + 52, 40, 11, kSunken});

    const int g3 = g2 + 68;
    l.Add({kLabel, C::Group, "CONTROL", x + 2, g3, 96, 74, 0});
    l.Add({p.runButton, C::Button, "RUN", x + 5, g3 + 10, 21, 12, 0});
    l.Add({p.stopButton, C::Button, "STOP", x + 28, g3 + 10, 21, 12, 0});
    l.Add({p.fwdButton, C::Button, "FWD", x + 51, g3 + 10, 21, 12, 0});
    l.Add({p.revButton, C::Button, "REV", x + 74, g3 + 10, 21, 12, 0});
    l.Add({kLabel, C::Static, "Fun.no.", x + 5, g3 + 28, 32, 8, 0});
    l.Add({p.funNo, C::ComboList, "", x + 38, g3 + 26, 56, 100, kVScroll});
    l.Add({kLabel, C::Static, "Fun.data", x + 5, g3 + 43, 32, 8, 0});
    l.Add({p.funData, C::Edit, "", x + 38, g3 + 41, 56, 12, kReadOnly});
    l.Add({kLabel, C::Static, "Set data", x + 5, g3 + 58, 32, 8, 0});
    l.Add({p.setData, C::Edit, "", x + 38, g3 + 56, 36, 12, 0});
    l.Add({p.setDataButton, C::Button, "Set", x + 76, g3 + 56, 18, 12, 0});

    // Only link is tested; unlink is added whenever link is nonzero. Every entry of kColumns sets
    // both, and kSinglePanel sets neither.
    if (p.link) {
        const int y = g3 + 78;
        l.Add({p.link, C::Button, "Link", x + 5, y, 44, 14, 0});
        l.Add({p.unlink, C::Button, "Unlink", x + 51, y, 44, 14, 0});
    }
}

// Positional aggregate: values must follow PanelIds field order. Title and link are 0, so kDlg43
// gets no title box and no link row; it puts EXIT where the link row would be.
constexpr PanelIds kSinglePanel = {
    0,   103, 102, 105, 150, 152, 109, 112, 115, 118, 121, 124, {140, 142, 143, 144, 145, 146},
    148, 147, 151, 149, 129, 132, 133, 134, 135, 138, 139, 126, 130,
    0,   0};

// One entry per column, each in PanelIds field order. Because initialisation is positional,
// inserting a field into PanelIds shifts every later id here and in kSinglePanel.
constexpr PanelIds kColumns[5] = {
    {126, 103, 102, 105, 108, 113, 109, 112, 115, 118, 121, 124, {140, 142, 143, 144, 145, 146},
     282, 147, 151, 287, 129, 293, 294, 296, 295, 318, 320, 321, 323,
     353, 354},
    {172, 148, 139, 150, 114, 119, 154, 157, 160, 163, 166, 169, {128, 130, 131, 132, 133, 134},
     283, 135, 136, 288, 171, 298, 299, 301, 300, 325, 327, 329, 330,
     355, 352},
    {208, 185, 184, 187, 120, 125, 190, 193, 196, 199, 202, 205, {174, 175, 176, 177, 178, 179},
     284, 180, 181, 289, 207, 303, 304, 306, 305, 332, 334, 336, 337,
     107, 356},
    {244, 221, 220, 223, 153, 158, 226, 229, 232, 235, 238, 241, {210, 211, 212, 213, 214, 215},
     285, 216, 217, 290, 243, 308, 309, 311, 310, 339, 341, 343, 344,
     152, 357},
    {280, 257, 256, 259, 159, 164, 262, 265, 268, 271, 274, 277, {246, 247, 248, 249, 250, 251},
     286, 252, 253, 291, 279, 313, 314, 316, 315, 346, 348, 350, 351,
     358, 359},
};

// 51 panel controls plus EXIT is 52 of 64. EXIT at y 300 is g3 + 78 for top 2; its centre, 27 +
// 25, is half the 104-unit width.
constexpr auto kDlg43 = [] {
    ControlList<64> l;
    AddPanel(l, 2, 2, kSinglePanel);
    l.Add({2, C::Button, "EXIT", 27, 300, 50, 14, 0});
    return l;
}();

// Five panels of 51 + 1 title + 2 link buttons, plus the scroll bar: 271 of the 320 slots. The
// columns sit at x 3, 103 ... 403 and end at 503; the bar follows at 506..516 in the 521-wide
// dialog.
constexpr auto kDlg51 = [] {
    ControlList<320> l;
    for (int c = 0; c < 5; ++c)
        AddPanel(l, 3 + 100 * c, 4, kColumns[c]);
    // Pages of five stations: position p shows stations 5p + 1 .. 5p + 5.
    l.Add({281, C::ScrollBar, "", 506, 4, 10, 316, kVertical});
    return l;
}();

} // namespace

// Builds a Dialog from a plain array; COUNT supplies the control count, so only real arrays, never
// pointers, may go here.
#define DLG(id, caption, w, h, font, controls, flags)                                              \
    { id, caption, 0, 0, w, h, font, 8, controls, COUNT(controls), flags }
// For ControlList tables: passes the inline array and count, so the unused slots after count are
// left out.
#define DLG_LIST(id, caption, w, h, font, list, flags)                                             \
    { id, caption, 0, 0, w, h, font, 8, list.items.data(), list.count, flags }

// Modal dialogs get just a system menu. Dialog 4 uses kModeless without it, and dialog 45, the
// in-place editor, uses kNoCaption.
constexpr std::uint32_t kModal = kSystemMenu;
// Used by the find and replace dialogs, the simulation tools and the status and monitor windows,
// which stay open beside the main window.
constexpr std::uint32_t kTool = kModeless | kSystemMenu;

// Each entry's id is the number in its table's name, and the entries run in ascending id order
// with gaps (7, 8, 10 and others have no entry). The widths and heights here must enclose the
// control coordinates: the 180-wide notices match the 8..172 label span worked out above.
const Dialog kDialogs[] = {
    DLG(1, "Communication Message", 180, 50, kSans, kDlg1, kModal),
    DLG(2, "Compare Inverter with Default", 160, 82, kSans, kDlg2, kModal),
    DLG(3, "Link", 230, 236, kSans, kDlg3, kModal),
    DLG(4, "Wait Message", 140, 30, kSans, kDlg4, kModeless),
    DLG(5, "Communication Message", 180, 50, kSans, kDlg5, kModal),
    DLG(6, "Communication Message", 180, 50, kSans, kDlg6, kModal),
    DLG(9, "Communication Message", 180, 50, kSans, kDlg9, kModal),
    DLG(11, "Monitor Message", 180, 50, kSans, kDlg11, kModal),
    DLG(12, "Communication Message", 180, 50, kSans, kDlg12, kModal),
    DLG(13, "Communication Message", 180, 50, kSans, kDlg13, kModal),
    DLG(14, "Model select", 230, 152, kSans, kDlg14, kModal),
    DLG_LIST(16, "Contact/Coil Symbol", 260, 218, kSans, kDlg16, kModal),
    DLG(18, "Print Title Set", 300, 136, kSans, kDlg18, kModal),
    DLG(20, "Password Input", 150, 56, kSans, kDlg20, kModal),
    DLG(21, "Edit Comments", 254, 77, kCourier, kDlg21, kModal),
    DLG(22, "About VELDRIX KELMORA", 200, 92, kSans, kDlg22, kModal),
    DLG(24, "Print Set and Page Preview", 200, 110, kSans, kDlg24, kModal),
    DLG(26, "File Save Message", 120, 48, kSans, kDlg26, kModal),
    DLG(29, "Password Input", 150, 60, kSans, kDlg29, kModal),
    DLG(30, "Edit Contact", 183, 119, kCourier, kDlg30, kModal),
    DLG(31, "Edit Contact/Coil", 276, 224, kCourier, kDlg31, kModal),
    DLG(33, "Password Input", 150, 72, kSans, kDlg33, kModal),
    DLG(34, "Find Dialog", 200, 80, kSans, kDlg34, kTool),
    DLG(35, "Replace Dialog", 220, 80, kSans, kDlg35, kTool),
    DLG_LIST(36, "Input Status Tool", 105, 160, kCourier, kDlg36, kTool),
    DLG(37, "Simulation Analog Tool", 130, 62, kCourier, kDlg37, kTool),
    DLG(40, "Read", 190, 84, kSans, kDlg40, kModal),
    DLG(41, "Write", 180, 72, kSans, kDlg41, kModal),
    DLG(42, "Monitor", 200, 112, kSans, kDlg42, kModal),
    DLG_LIST(43, "Station : 01", 104, 318, kSans, kDlg43, kTool),
    DLG(44, "Station Description", 290, 76, kSans, kDlg44, kModal),
    DLG(45, "", 76, 12, kSans, kDlg45, kNoCaption),
    DLG(46, "Inverter Status", 111, 145, kSans, kDlg46, kTool),
    DLG(47, "Simulation Encoder Tool", 130, 62, kCourier, kDlg47, kTool),
    DLG(48, "Compare File with File", 260, 80, kSans, kDlg48, kModal),
    DLG(49, "Compare Files with Default", 260, 128, kSans, kDlg49, kModal),
    DLG(50, "Compare Inverter with Default", 160, 54, kSans, kDlg50, kModal),
    DLG_LIST(51, "Monitor All Station", 521, 326, kSans, kDlg51, kTool),
    DLG(52, "Print Set and Page Preview", 200, 110, kSans, kDlg52, kModal),
    DLG(53, "Write Message", 180, 52, kSans, kDlg53, kModal),
    DLG(54, "Write Message", 180, 50, kSans, kDlg54, kModal),
    DLG(55, "Write Message", 180, 50, kSans, kDlg55, kModal),
    DLG(56, "Inverter Error Message", 180, 50, kSans, kDlg56, kModal),
    DLG(57, "Error", 180, 54, kSans, kDlg57, kModal),
    DLG(58, "Error", 180, 54, kSans, kDlg58, kModal),
    DLG(59, "Error", 180, 54, kSans, kDlg59, kModal),
    DLG(60, "Error", 180, 54, kSans, kDlg60, kModal),
    DLG(61, "Error", 180, 54, kSans, kDlg61, kModal),
    DLG(62, "Monitor Message", 180, 52, kSans, kDlg62, kModal),
    DLG(63, "Password Input", 150, 76, kSans, kDlg63, kModal),
    DLG(64, "Find Parameter", 178, 48, kSans, kDlg64, kModal),
};
// Counts the entries above, 51 here, so adding a DLG line updates it without further edits.
const int kDialogCount = sizeof(kDialogs) / sizeof(kDialogs[0]);

#undef DLG
#undef DLG_LIST
#undef COUNT

} // namespace vdxres::data
