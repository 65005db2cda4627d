// The resource library's tables: menus, dialog templates, strings and pictures.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/res_text.h"
#include "res/string_ids.h"
#include "res/vdxres_format.h"

namespace {

// Single accessor for the library's global table set, so every test below reads the same object
// through one name.
const vdxres::Tables& T() {
    return kelmora_vdxres;
}

// Both header fields are compared with the constants from vdxres_format.h, so tables built for a
// different layout or version fail here before any lookup is tried.
TEST(ResourceTables, HeaderIdentifiesTheFormat) {
    EXPECT_EQ(T().magic, vdxres::kMagic);
    EXPECT_EQ(T().formatVersion, vdxres::kFormatVersion);
}

TEST(ResourceTables, EveryDialogExistsWithItsCaption) {
    // Expected caption per dialog id. The ids are sparse, with gaps such as 7, 8 and 10, and
    // dialog 45 is expected to have an empty caption together with the kNoCaption flag checked at
    // the end.
    const std::map<int, std::string> captions = {
        {1, "Communication Message"},
        {2, "Compare Inverter with Default"},
        {3, "Link"},
        {4, "Wait Message"},
        {5, "Communication Message"},
        {6, "Communication Message"},
        {9, "Communication Message"},
        {11, "Monitor Message"},
        {12, "Communication Message"},
        {13, "Communication Message"},
        {14, "Model select"},
        {16, "Contact/Coil Symbol"},
        {18, "Print Title Set"},
        {20, "Password Input"},
        {21, "Edit Comments"},
        {22, "About VELDRIX KELMORA"},
        {24, "Print Set and Page Preview"},
        {26, "File Save Message"},
        {29, "Password Input"},
        {30, "Edit Contact"},
        {31, "Edit Contact/Coil"},
        {33, "Password Input"},
        {34, "Find Dialog"},
        {35, "Replace Dialog"},
        {36, "Input Status Tool"},
        {37, "Simulation Analog Tool"},
        {40, "Read"},
        {41, "Write"},
        {42, "Monitor"},
        {43, "Station : 01"},
        {44, "Station Description"},
        {45, ""},
        {46, "Inverter Status"},
        {47, "Simulation Encoder Tool"},
        {48, "Compare File with File"},
        {49, "Compare Files with Default"},
        {50, "Compare Inverter with Default"},
        {51, "Monitor All Station"},
        {52, "Print Set and Page Preview"},
        {53, "Write Message"},
        {54, "Write Message"},
        {55, "Write Message"},
        {56, "Inverter Error Message"},
        {57, "Error"},
        {58, "Error"},
        {59, "Error"},
        {60, "Error"},
        {61, "Error"},
        {62, "Monitor Message"},
        {63, "Password Input"},
    };
    // Guards the list itself. There are 50 entries here against 51 dialogs in the tables, so
    // exactly one dialog is not checked by caption.
    ASSERT_EQ(captions.size(), 50u);
    EXPECT_EQ(T().dialogCount, 51);
    for (const auto& [id, caption] : captions) {
        // FindDialog gives null for an unknown id. ASSERT ends the test at that point, before the
        // pointer is dereferenced.
        const vdxres::Dialog* d = vdxres::FindDialog(T(), id);
        ASSERT_NE(d, nullptr) << "dialog " << id;
        ASSERT_NE(d->caption, nullptr) << "dialog " << id;
        // The caption is a char pointer and the expected value a std::string, so this compares
        // contents, not addresses.
        EXPECT_EQ(d->caption, caption) << "dialog " << id;
        // Every listed dialog must hold at least one control.
        EXPECT_GT(d->count, 0) << "dialog " << id;
    }
    // Dialog 45 was already found in the loop above, so the lookup result can be used directly
    // here.
    EXPECT_TRUE(vdxres::FindDialog(T(), 45)->flags & vdxres::kNoCaption);
}

// Linear search of one dialog's controls by id. It returns the first match or null. Ids of -1
// repeat, so for them it only ever yields the first such control.
const vdxres::Control* FindControl(const vdxres::Dialog& d, int id) {
    for (int i = 0; i < d.count; ++i)
        if (d.controls[i].id == id) return &d.controls[i];
    return nullptr;
}

// Walks every dialog in the tables, not only the listed ones, checking each control's text
// pointer, id and position.
TEST(ResourceTables, ControlIdsAreUniqueAndControlsLieInsideTheirDialog) {
    for (int i = 0; i < T().dialogCount; ++i) {
        const vdxres::Dialog& d = T().dialogs[i];
        std::set<int> seen;
        for (int k = 0; k < d.count; ++k) {
            const vdxres::Control& c = d.controls[k];
            // Every control must carry a text pointer, which may point to an empty string. The
            // assertion stops at the first null.
            ASSERT_NE(c.text, nullptr) << "dialog " << d.id << " control " << c.id;
            // -1 marks controls that are not addressed by number and may repeat. Only the other
            // ids must be unique within their dialog.
            if (c.id != -1) {
                EXPECT_TRUE(seen.insert(c.id).second) << "dialog " << d.id << " id " << c.id;
            }
            // The value editor's edit and "X" reach one unit over its edge on purpose.
            const int slack = d.id == 45 ? 2 : 0;
            // A combo is exempt only from the bottom-edge check. Its left, top and right edges are
            // still checked like any other control.
            const bool isCombo = c.kind == vdxres::ControlKind::ComboList ||
                                 c.kind == vdxres::ControlKind::ComboEdit;
            EXPECT_GE(c.x, -slack) << "dialog " << d.id << " id " << c.id;
            EXPECT_GE(c.y, -slack) << "dialog " << d.id << " id " << c.id;
            // For example, a control at x = 10 with w = 30 in a dialog 40 wide ends at 40 and
            // passes. In dialog 45 the same control could end at 42.
            EXPECT_LE(c.x + c.w, d.w + slack) << "dialog " << d.id << " id " << c.id;
            if (!isCombo) { // a combo's height includes its drop-down list
                EXPECT_LE(c.y + c.h, d.h + slack) << "dialog " << d.id << " id " << c.id;
            }
        }
    }
}

// A few controls per dialog that the owning classes address by number, with their texts.
TEST(ResourceTables, NamedControlsCarryTheirIdsAndTexts) {
    using K = vdxres::ControlKind;
    // One expected control: the dialog it sits in, its id, its kind and its exact text.
    struct Case {
        int dialog, id;
        K kind;
        const char* text;
    };
    // Rows with id -1, such as pictures and fixed labels, are matched by their text, since that id
    // repeats within a dialog.
    const Case cases[] = {
        {30, 101, K::Tab, "I|Q|M|T|C|G|H|F|D|'-'|' '"},
        {30, 107, K::Static, "(1~9,A,B,C,D,E,F)"},
        {30, 103, K::Radio, "STR NOT"},
        {31, 101, K::Tab, "Q|M|T|C|G|H|F|' '"},
        {31, 119, K::Radio, "P"},
        {31, 135, K::Group, "Reset Input"},
        {31, 145, K::ComboList, ""},
        {21, 105, K::Static, "Line 4:"},
        {21, 116, K::Edit, ""},
        {16, 109, K::Radio, "F (Control Contact)"},
        {16, 115, K::Radio, "Both"},
        {16, 188, K::Static, ""},
        {16, 175, K::Edit, ""},
        {34, 1, K::DefButton, "&Next"},
        {35, 110, K::Button, "Change &All"},
        {3, 128, K::Button, "Default setting"},
        {3, 106, K::Button, "&Unlink"},
        {3, 124, K::Radio, "Odd"},
        {42, 109, K::Edit, ""},
        {24, 107, K::Static, "Print From Line ="},
        {24, 110, K::Button, "Pre&view"},
        {36, 108, K::Check, "o"},
        {36, 109, K::Check, "x"},
        {36, 187, K::Check, "x"},
        {37, 146, K::Static, "^     "},
        {43, 149, K::Button, "Abnormity Reset"},
        {43, 2, K::Button, "EXIT"},
        {51, 281, K::ScrollBar, ""},
        {51, 359, K::Button, "Unlink"},
        {51, 107, K::Button, "Link"},
        {51, 286, K::Check, "AIN"},
        {45, 2, K::Button, "X"},
        {57, -1, K::Picture, "AA"},
        {22, -1, K::Picture, "ABOUT02"},
        {61, -1, K::Static, "Write Mode Error !"},
        {53, -1, K::Static, "TIME-OUT !!\nContinue to Next Station ?"},
        {26, 1, K::DefButton, "&Continue"},
        {62, 3, K::Button, "&Abort"},
    };
    for (const Case& c : cases) {
        const vdxres::Dialog* d = vdxres::FindDialog(T(), c.dialog);
        ASSERT_NE(d, nullptr) << c.dialog;
        const vdxres::Control* found = nullptr;
        // Stops at the first control with the same id and kind. For id -1 the text must match too;
        // otherwise any unnumbered control of that kind would be taken.
        for (int i = 0; i < d->count && !found; ++i) {
            const vdxres::Control& k = d->controls[i];
            if (k.id == c.id && k.kind == c.kind &&
                (c.id != -1 || std::strcmp(k.text, c.text) == 0))
                found = &k;
        }
        // A missing control is reported by dialog and id, and the row's text is not checked.
        ASSERT_NE(found, nullptr) << "dialog " << c.dialog << " control " << c.id;
        // For numbered ids this is the real text check. For -1 it repeats the condition already
        // used to find the control.
        EXPECT_STREQ(found->text, c.text) << "dialog " << c.dialog << " control " << c.id;
    }
    // 52 is 24 with only the title choice visible.
    const vdxres::Dialog* d52 = vdxres::FindDialog(T(), 52);
    // These must carry kHidden and the ids in the next loop must not. FindControl's result is used
    // directly, so each listed id has to exist in dialog 52.
    for (int id : {102, 103, 104, 106, 107, 108, 109})
        EXPECT_TRUE(FindControl(*d52, id)->flags & vdxres::kHidden) << id;
    for (int id : {101, 105, 1, 2, 110})
        EXPECT_FALSE(FindControl(*d52, id)->flags & vdxres::kHidden) << id;
}

// Menus as flat lists: the item ids and texts in order ("-" for a separator, "<" for the end of
// a pop-up).
std::vector<std::pair<int, std::string>> Flatten(const vdxres::Menu& m) {
    // Pop-up titles and commands keep their id and text. Separators and pop-up ends become fixed
    // markers with id 0, so whole menus compare as plain lists.
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < m.count; ++i) {
        const vdxres::MenuEntry& e = m.entries[i];
        // The default branch covers every kind other than Separator and EndPopup, Popup included,
        // and copies e.text into the pair.
        switch (e.kind) {
        case vdxres::MenuKind::Separator:
            out.emplace_back(0, "-");
            break;
        case vdxres::MenuKind::EndPopup:
            out.emplace_back(0, "<");
            break;
        default:
            out.emplace_back(e.id, e.text);
            break;
        }
    }
    return out;
}

// Menu 1000 is the main bar. Its five top-level titles come out with id 0, while the nested
// Compare and Password pop-ups keep ids 109 and 310. Each pop-up closes with its own '<', hence
// the double '<' after Password.
TEST(ResourceTables, MainMenuHasEveryItemInOrder) {
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "&File"},
        {101, "&New...\tCtrl+N"},
        {102, "&Open...\tCtrl+O"},
        {0, "-"},
        {109, "Co&mpare"},
        {110, "&Inverter with Default..."},
        {111, "&File with File..."},
        {112, "Files with &Default..."},
        {0, "<"},
        {0, "-"},
        {103, "&Save\tCtrl+S"},
        {104, "Save &As..."},
        {0, "-"},
        {105, "P&rint Title..."},
        {106, "Print Pre&view"},
        {107, "&Print...\tCtrl+P"},
        {0, "-"},
        {108, "E&xit"},
        {0, "<"},
        {0, "&Operation"},
        {308, "&Link..."},
        {0, "-"},
        {305, "&Read"},
        {306, "&Write"},
        {0, "-"},
        {307, "Ladder &Clear"},
        {0, "-"},
        {301, "&Monitor"},
        {302, "Ladder &Simulator"},
        {0, "-"},
        {303, "Ladder R&un !\tCtrl+R"},
        {304, "Ladder S&top !\tCtrl+T"},
        {309, "Ladder &Quit\tCtrl+Q"},
        {0, "-"},
        {310, "&Password"},
        {311, "&Set..."},
        {312, "&Clear..."},
        {0, "<"},
        {0, "<"},
        {0, "&Edit"},
        {207, "&Undo\tCtrl+Z"},
        {208, "Re&do\tCtrl+Y"},
        {0, "-"},
        {201, "Station &Title..."},
        {0, "-"},
        {202, "Clear &Program"},
        {206, "&Clear Comments"},
        {0, "-"},
        {404, "&Find..."},
        {405, "&Replace..."},
        {0, "-"},
        {205, "&Symbol..."},
        {0, "<"},
        {0, "&View"},
        {401, "I/&O Status"},
        {402, "Inverter &Status"},
        {403, "&Capacity"},
        {0, "-"},
        {407, "&Input Status Tool"},
        {408, "Simulation &Analog Tool"},
        {409, "Simulation &Encoder Tool"},
        {0, "-"},
        {406, "&Ladder Toolbar"},
        {0, "<"},
        {0, "&Help"},
        {901, "Content\tF1"},
        {0, "-"},
        {902, "&About..."},
        {0, "<"},
    };
    // The whole flattened list is compared at once, so any added, removed, renamed or reordered
    // item fails the test.
    const vdxres::Menu* m = vdxres::FindMenu(T(), 1000);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Flatten(*m), expected);
}

// The second menu, 2000, is a single Mark pop-up: two marking items, a separator, then three
// clipboard items.
TEST(ResourceTables, MarkMenuHasItsFiveItems) {
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "&Mark"},    {20001, "Mark &Start"}, {20002, "Mark &End"}, {0, "-"},
        {20003, "Cu&t"}, {20004, "&Copy"},       {20005, "&Paste"},    {0, "<"},
    };
    const vdxres::Menu* m = vdxres::FindMenu(T(), 2000);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Flatten(*m), expected);
    // Exactly two menus exist, 1000 and 2000, so the loops over menuCount below visit just these.
    EXPECT_EQ(T().menuCount, 2);
}

// Alt and a letter must reach one item: within each pop-up no two items (nor two titles of the
// same bar) share the letter after "&".
TEST(ResourceTables, EveryPopUpGivesEachLetterToOneItem) {
    // Runs over both menus. Each is checked independently, so the same letter may appear in the
    // two menus.
    for (int i = 0; i < T().menuCount; ++i) {
        const vdxres::Menu& m = T().menus[i];
        // A stack of letter maps, one per open pop-up level. The bottom map holds the bar's own
        // titles.
        std::vector<std::map<char, std::string>> levels(1);
        for (int k = 0; k < m.count; ++k) {
            const vdxres::MenuEntry& e = m.entries[k];
            // Leaving a pop-up drops its map, so letters are compared only among siblings. This
            // relies on balanced pop-ups, which the next test checks.
            if (e.kind == vdxres::MenuKind::EndPopup) {
                levels.pop_back();
                continue;
            }
            // Separators and entries without text have no letter to claim.
            if (e.kind == vdxres::MenuKind::Separator || !e.text) continue;
            const std::string text = e.text;
            const std::size_t amp = text.find('&');
            // Only the first '&' in a text is looked at. amp + 1 < size skips a trailing '&' with
            // nothing after it.
            if (amp != std::string::npos && amp + 1 < text.size()) {
                // Letters are folded to lower case, so '&New' and '&new' at one level collide. The
                // unsigned char cast keeps tolower's argument in range for bytes above 127.
                const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
                // emplace keeps the first text for a letter and reports false on a repeat. The
                // failure message can then name both items that share it.
                const auto [at, fresh] = levels.back().emplace(letter, text);
                EXPECT_TRUE(fresh) << "menu " << m.id << ": \"" << text << "\" and \"" << at->second << "\" share &"
                                   << letter;
            }
            // A pop-up's own letter belongs to its parent level, so the new level is pushed only
            // after the title has been recorded.
            if (e.kind == vdxres::MenuKind::Popup) levels.emplace_back();
        }
    }
}

// Depth rises on each Popup and falls on each EndPopup. It must never go negative while walking
// and must be back to zero at the end of each menu.
TEST(ResourceTables, PopUpsAreBalanced) {
    for (int i = 0; i < T().menuCount; ++i) {
        int depth = 0;
        const vdxres::Menu& m = T().menus[i];
        for (int k = 0; k < m.count; ++k) {
            if (m.entries[k].kind == vdxres::MenuKind::Popup) ++depth;
            if (m.entries[k].kind == vdxres::MenuKind::EndPopup) --depth;
            EXPECT_GE(depth, 0) << "menu " << m.id;
        }
        EXPECT_EQ(depth, 0) << "menu " << m.id;
    }
}

// Each case compares the full text, trailing spaces, tabs and line breaks included, so even a
// whitespace change fails.
TEST(ResourceTables, StringsByNumber) {
    const std::pair<int, const char*> cases[] = {
        {1001, "Ladder status: Stop"},
        {1007, "File Open Dialog "},
        {1015, "Error opening file !!\n\nIt is not VELDRIX(Ver 1.1)'s file format !!"},
        {1023, "%s   %03d"},
        {1027, "&%d. %s%c%s"},
        {1042, "Ladder File (*.plc)|*.plc"},
        {1043, "Parameter File (*.vdx)|*.vdx"},
        {1044, "Compare File (*.cmp)|*.cmp"},
        {1047, "Station"},
        {1054, "Not Find Help File!!"},
        {2001, "Read Ladder ....."},
        {2008, "Write Ladder To Module..."},
        {2016, "%s_%03d ... ... ..."},
        {3001, "Function Code Error !"},
        {3010, "INV Parameter 15-00: Drive Horsepower Code Error !"},
        {3011, "Communication Message"},
        {3020, "REV <<"},
        {5003, "Double Used !!"},
        {5043, "Select:"},
        {5050, "Over Range !!\n\n"},
        {5052, "Range Value:"},
        {6001, "To Delete Line %02d.\nYES ? or NO ?"},
        {6012, "Input '%s' Data Error !!\n\nValue is not range %c to %c."},
        {6021, "Parameter 15-06:\n1110: Reset the 50Hz factory setting"},
        {6024, "Write Message"},
        {7006, "  Date "},
        {7021, "Off-delay timer mode 2"},
        {7028, "Yes "},
        {7049, "Encoder Compare(A1/C <= A2)"},
        {7054, "Function"},
        {9001, "TM2 Status:"},
    };
    // ResText returns a std::string, so the const char* expectation is compared by content.
    for (const auto& [id, text] : cases)
        EXPECT_EQ(ResText(id), text) << id;
    EXPECT_EQ(ResText(1003), "Message Box");
    // The named constant from string_ids.h must reach this exact text, so renumbering the constant
    // or editing the text both fail here.
    EXPECT_EQ(ResText(res::kStrCantPaste),
              "Can't Paste!! Over Range!!\n\nProgram Line Numbers (Max=40) or Comment Line "
              "Numbers (Max=120).");
    // rfind with position 0 tests only for a prefix. String 8001 must begin with the https scheme,
    // and the rest is not pinned.
    EXPECT_EQ(ResText(8001).rfind("https://", 0), 0u);
    // The coil dialog and the printout show the same mode texts.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ResText(5011 + i), ResText(7018 + i)) << i;
    // Four more shared texts: 5018 to 5021 must equal 7031 to 7034, one by one.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ResText(5018 + i), ResText(7031 + i)) << i;
}

TEST(ResourceTables, OpenFilterFitsOnlyTheLargeBuffer) {
    // String 1006 is a filter of description|pattern pairs, checked against two buffer sizes.
    const std::string filter = ResText(1006);
    // Longer than 80 characters, so an 80-byte buffer cannot hold it.
    EXPECT_GT(filter.size(), 80u);
    // Four description|pattern pairs: seven separators.
    EXPECT_EQ(std::count(filter.begin(), filter.end(), '|'), 7);
    // A 200-byte buffer gives it back whole.
    EXPECT_EQ(LoadString(1006, 200), filter);
    // LoadString keeps size - 1 characters, leaving room for a terminator. So 80 gives 79
    // characters, just as a buffer of 6 gives the five letters of "Error" in the single-string
    // test.
    const std::string cut = LoadString(1006, 80);
    EXPECT_EQ(cut.size(), 79u);
    EXPECT_EQ(cut, filter.substr(0, 79));
    // 1033 must fit a 300-byte buffer with its terminator, so it may be at most 299 characters.
    EXPECT_LE(ResText(1033).size(), 299u);
    // Only the opening sentence of 1033 is pinned; the rest may change within the size bound
    // above.
    EXPECT_EQ(ResText(1033).rfind("This folder is old version !!", 0), 0u);
}

TEST(ResourceTables, NoTwoStringsShareAnIdAndNoneIsEmpty) {
    // Each string id must be unique, and every text non-null and non-empty. An empty ResText
    // result, as for an unknown id, then cannot be mistaken for a real entry.
    std::set<int> ids;
    for (int i = 0; i < T().stringCount; ++i) {
        EXPECT_TRUE(ids.insert(T().strings[i].id).second) << T().strings[i].id;
        ASSERT_NE(T().strings[i].text, nullptr) << T().strings[i].id;
        // The ASSERT on the pointer comes first, so the first character is read only from a
        // non-null text.
        EXPECT_NE(T().strings[i].text[0], '\0') << T().strings[i].id;
    }
}

// Every id the program names in res/string_ids.h has its text (the placed ones included).
TEST(ResourceTables, NamedIdsAllHaveTexts) {
    // Some entries add an offset to a base id, such as kStrEncoderMode1 + 1 or kStrInputV1 + 6.
    // This reaches a later member of a run of consecutive ids that the header names only by its
    // base.
    const int ids[] = {
        res::kStrFrameCaption,
        res::kStrNoneFileName,
        res::kStrVersionUnknown,
        res::kStrNoModel,
        res::kStrStationPane,
        res::kStrSetTimerError,
        res::kStrPcError,
        res::kStrRecentItemAtStart,
        res::kStrRecentItemRebuilt,
        res::kStr50Hz,
        res::kStr60Hz,
        res::kStrEditorTitle,
        res::kStrNewLadderName,
        res::kStrNewParameterName,
        res::kStrNewCompareName,
        res::kStrStationHeading,
        res::kStrStationCaption,
        res::kStrProgressPerCode,
        res::kStrProgressStation,
        res::kStrError,
        res::kStrPortOpenFail,
        res::kStrLinkProtocolFail,
        res::kStrThreadOpenFail,
        res::kStrPasswordError,
        res::kStrSelectStationCaption,
        res::kStrSelectStation,
        res::kStrSetPassword,
        res::kStrClearPassword,
        res::kStrAllStationsRange,
        res::kStrVersion3Digits,
        res::kStrVersion4Digits,
        res::kStrVersion5Digits,
        res::kStrReadProgramQuestion,
        res::kStrStationCommError,
        res::kStrCommunicationError,
        res::kStrBusTraffic,
        res::kStrBusTrafficItem,
        res::kStrTrafficFilter,
        res::kStrTrafficSaveTitle,
        res::kStrContactNumberOverRange,
        res::kStrCoilNumberOverRange,
        res::kStrRange1To3,
        res::kStrNoMode,
        res::kStrEncoderMode1 + 1,
        res::kStrUnitPercent,
        res::kStrCOverRange,
        res::kStrFactoryResetRange,
        res::kStrUpperLimitPrefix,
        res::kStrHzTilde,
        res::kStrHzSuffix,
        res::kStrInputV1 + 6,
        res::kStrColumnT2,
        res::kStrContinueQuestion,
        res::kStrOldModuleQuestion,
        res::kStrNewModuleNotice,
        res::kStrTimeOutNextStation,
        res::kStrContinueNextStation,
        res::kStrLadderPrintJob,
        res::kStrParameterPrintJob,
        res::kStrPageOfPages,
        res::kStrControlContacts,
        res::kStrPaneAinRelays,
        res::kStrDoubleUsedControl,
        res::kStrAnalogCaretLast,
        res::kStrEncoderCaret0 + 4,
        res::kStrFirstLadderToolTip + 13,
        res::kStrFirstOutputTypeTip + 3,
        res::kStrParameterNotFound,
    };
    // Only non-emptiness is checked for the whole list. Exact texts are pinned for three ids
    // below.
    for (int id : ids)
        EXPECT_FALSE(ResText(id).empty()) << id;
    EXPECT_EQ(ResText(res::kStrVersionUnknown), "Ver: x.xx");
    EXPECT_EQ(ResText(res::kStrFrameCaption), "VELDRIX KELMORA Ver:1.1 ");
    // kStrDeleteLineQuestion must carry the same text as number 6001 in the strings test.
    EXPECT_EQ(ResText(res::kStrDeleteLineQuestion), "To Delete Line %02d.\nYES ? or NO ?");
}

// An XPM header "w h colours 1" must match the colour lines and the rows that follow it.
TEST(ResourceTables, PicturesAreWellFormedXpm) {
    // Both pictures named by controls in the dialog test, "AA" and "ABOUT02", must exist and
    // parse.
    for (const char* name : {"AA", "ABOUT02"}) {
        const vdxres::Picture* p = vdxres::FindPicture(T(), name);
        ASSERT_NE(p, nullptr) << name;
        ASSERT_NE(p->xpm, nullptr) << name;
        int w = 0, h = 0, colours = 0, cpp = 0;
        // The first line gives width, height, colour count and characters per pixel. All four
        // numbers must parse.
        ASSERT_EQ(std::sscanf(p->xpm[0], "%d %d %d %d", &w, &h, &colours, &cpp), 4) << name;
        // One character per pixel, so each colour key is a single char and each row's length
        // equals the width.
        EXPECT_EQ(cpp, 1) << name;
        EXPECT_GE(w, 16) << name;
        EXPECT_GE(h, 16) << name;
        // For example, a 32 by 32 picture with 4 colours needs 1 + 4 + 32 = 37 lines.
        ASSERT_EQ(p->lineCount, 1 + colours + h) << name;
        std::set<char> keys;
        for (int i = 1; i <= colours; ++i) {
            const std::string line = p->xpm[i];
            ASSERT_GE(line.size(), 4u) << name << " colour " << i;
            // find(" c ") == 1 means the key is the line's first character and " c " follows it
            // directly.
            EXPECT_TRUE(line.find(" c ") == 1) << name << " colour " << line;
            keys.insert(line[0]);
        }
        // A repeated key would leave the set smaller than the declared colour count.
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(colours)) << name;
        for (int r = 0; r < h; ++r) {
            const std::string row = p->xpm[1 + colours + r];
            // Every row is exactly w characters long, and each of its characters must be a
            // declared key.
            ASSERT_EQ(row.size(), static_cast<std::size_t>(w)) << name << " row " << r;
            for (char ch : row)
                EXPECT_TRUE(keys.count(ch)) << name << " row " << r << " '" << ch << "'";
        }
    }
}

} // namespace
