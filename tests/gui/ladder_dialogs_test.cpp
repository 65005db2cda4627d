// The ladder's editing dialogs driven through the scripted host: contact, coil and function
// blocks, comments, symbols, find and replace.
#include "shell/app_document.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "ladder/ladder_edit.h"
#include "ladder/ui/coil_out_edit.h"
#include "ladder/ui/comment_dialog.h"
#include "ladder/ui/contact_edit.h"
#include "ladder/ui/ladder_find_dialog.h"
#include "ladder/ui/symbol_list.h"
#include "model/res_text.h"
#include "res/own/own_templates.h"
#include "res/string_ids.h"
#include "support/gui_test.h"

#include <string>
#include <vector>

namespace {

// Coil dialog controls the tests use.
constexpr int kCoilNumber = 105, kMode = 121, kList1 = 134, kList2 = 141;
constexpr int kCurrent = 102, kPreset = 103, kPreset2 = 139, kUpper = 151, kLower = 152;
constexpr int kAccel = 109, kDecel = 110, kSource1 = 145, kFrequency1 = 111, kFrequency1Live = 150;
constexpr int kResetGroup = 135, kResetKind = 132, kResetNumber = 142;

// Fixture for the dialog tests. The document is shared between tests, so each test starts with an
// empty header and program, cleared live states, no noted block write, the Both symbol view and a
// default search. A beep baseline lets each test count only its own beeps.
class LadderDialogs : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        own::RegisterOwnPictures();
        AppDocument& doc = TheDocument();
        // Every part a dialog reads or writes is reset here, so no result depends on the order the
        // tests run in.
        doc.header = DocumentHeader{};
        doc.program = LadderProgram{};
        ClearLiveStates(doc.live, doc.analog);
        // A note left by an earlier test would make the BlockWriteNoted checks meaningless.
        NotedBlockWrite().Clear();
        TheSymbolView() = SymbolView::Both;
        TheLadderSearch() = LadderSearch{};
        // Beep checks subtract this baseline, so beeps from setup or from earlier tests don't
        // count.
        beepsBefore_ = host().beeps;
    }

    LadderProgram& Program() { return TheDocument().program; }

    // Runs a coil dialog on line 0 and returns its result; act works on the live dialog.
    int RunCoil(CoilOutEdit& dialog, std::function<void(CoilOutEdit&)> act) {
        // The handler is registered before Execute so it is ready when a dialog with template 31
        // opens. The dynamic_cast reference form throws std::bad_cast if another dialog class uses
        // that template.
        OnDialog(31, [act](gui::Dialog& d) { act(dynamic_cast<CoilOutEdit&>(d)); });
        return dialog.Execute();
    }

    // Setting a combo selection does not notify the dialog by itself. OnChange makes the dialog
    // react as it would to a user's choice, such as reformatting or showing dependent fields.
    static void Select(gui::Dialog& d, int id, int index) {
        d.ComboSelect(id, index);
        d.OnChange(id);
    }
    // Tab control 101 changes pages the same way: first the selection, then the change
    // notification.
    static void SelectTab(gui::Dialog& d, int index) {
        d.TabSelect(101, index);
        d.OnChange(101);
    }

    // The last message box, which must be the only one since the test started.
    const gui::MessageRecord& OnlyMessage() {
        // A non-fatal check, so the caller still gets the last record for its own checks even when
        // more than one box was shown.
        EXPECT_EQ(host().messages.size(), 1u);
        return host().messages.back();
    }

    int beepsBefore_ = 0;
};

// Owner window for the find and replace dialogs. It keeps, in order, the code of each
// document-family user message it gets, so a test can see what a button posted: 53 after find and
// 54 after replace in these tests.
class RecordingWindow : public gui::Window {
public:
    std::vector<int> codes;
    void OnUser(int code, int family) override {
        // Other families are ignored, so only document notifications are counted.
        if (family == kFamilyDocument) codes.push_back(code);
    }
};

} // namespace

// ---- contact dialog ----------------------------------------------------------------------------

TEST_F(LadderDialogs, ContactNumberValidation) {
    // tab picks the contact kind's page, and typed goes into number field 105.
    struct Case {
        int tab;
        const char* typed;
        int number; // 0: refused
    };
    // Refused: a digit above the page's range (tab 4 "9", tab 5 "5"), a lowercase letter where tab
    // 2 takes hex ("a"), an empty field, and "0". Accepted: tab 2 reads "A" as 10, and on tab 0
    // "1x" ends up as 1. Five cases are refused, which the beep count at the end relies on.
    const Case cases[] = {{4, "9", 0}, {2, "a", 0}, {2, "A", 10}, {0, "1x", 1},
                          {1, "", 0},  {3, "0", 0}, {7, "8", 8},  {5, "5", 0}};
    for (const Case& c : cases) {
        // Cleared for each case, so OnlyMessage sees only this case's box.
        host().messages.clear();
        ContactEdit dialog(nullptr, c.tab, 1, false);
        OnDialog(30, [&](gui::Dialog& d) {
            d.Type(105, c.typed);
            if (c.number == 0) {
                // The OK answer is queued before pressing OK, so the error box closes at once. The
                // dialog must still be created afterward, and Cancel then ends it with IdCancel.
                Answer(gui::Answer::Ok);
                d.Press(gui::IdOk);
                // An ASSERT failure inside the handler returns only from the lambda. The stream
                // names the case.
                ASSERT_TRUE(d.IsCreated())
                    << "tab " << c.tab << " \"" << c.typed << "\" stays open";
                d.Press(gui::IdCancel);
            } else {
                d.Press(gui::IdOk);
            }
        });
        const int result = dialog.Execute();
        if (c.number == 0) {
            EXPECT_EQ(result, gui::IdCancel);
            const gui::MessageRecord& m = OnlyMessage();
            EXPECT_EQ(m.text, "Select Contact NO.\nOver Range !!");
            EXPECT_EQ(m.caption, "Error Message");
            EXPECT_EQ(m.flags, gui::MbOk | gui::MbIconInformation);
        } else {
            EXPECT_EQ(result, gui::IdOk);
            EXPECT_EQ(dialog.Number(), c.number) << c.typed;
            EXPECT_TRUE(host().messages.empty());
        }
    }
    // One beep per refused OK, and the table has five refused cases.
    EXPECT_EQ(host().beeps - beepsBefore_, 5);
}

TEST_F(LadderDialogs, ContactTabsPresetsAndForms) {
    // The dialog opens on I5: tab 0, number 5, range 1~7. Switching to tab 1 refills the number
    // combo with that kind's two numbers, resets the number to 1 and the range to 1~2. OK then
    // returns Q1, taken from the page shown at the end and not from the opening kind.
    ContactEdit onI5(nullptr, ContactEdit::TabOfKind('I'), 5, false);
    OnDialog(30, [&](gui::Dialog& d) {
        EXPECT_EQ(d.TabSelection(101), 0);
        EXPECT_EQ(d.GetText(105), "5");
        EXPECT_EQ(d.GetText(106), "I");
        EXPECT_EQ(d.GetText(107), "(1~7)");
        // Form buttons: 102 is checked on opening, and 103 is the one the cases below press.
        EXPECT_TRUE(d.IsChecked(102));
        EXPECT_FALSE(d.IsChecked(103));
        Grab(d, "contact_dialog");
        SelectTab(d, 1);
        EXPECT_EQ(d.ComboCount(105), 2);
        EXPECT_EQ(d.GetText(105), "1");
        EXPECT_EQ(d.GetText(107), "(1~2)");
        d.Press(gui::IdOk);
    });
    ASSERT_EQ(onI5.Execute(), gui::IdOk);
    EXPECT_EQ(onI5.KindByte(), 'Q');
    EXPECT_EQ(onI5.NumberByte(), '1');

    struct Case {
        int tab;
        bool pressNot;
        std::uint8_t kind, number;
        bool formEnabled, numberEnabled;
    };
    // When form button 103 is pressed, the kind byte comes out lowercase ('d', 'm'); otherwise it
    // is uppercase ('D'). Tabs 8 to 10 have no number field, so their number byte is fixed at '-'
    // or blank. On tab 10 button 103 is disabled, so pressing it still gives blanks.
    const Case cases[] = {
        {8, true, 'd', '-', true, false},   {8, false, 'D', '-', true, false},
        {9, false, '-', '-', false, false}, {10, true, ' ', ' ', false, false},
        {2, true, 'm', 'F', true, true},
    };
    for (const Case& c : cases) {
        // Each case opens on tab 0 with number 3 and changes tab inside the dialog, so the
        // tab-change path builds the result.
        ContactEdit dialog(nullptr, 0, 3, false);
        OnDialog(30, [&](gui::Dialog& d) {
            SelectTab(d, c.tab);
            EXPECT_EQ(d.IsEnabled(103), c.formEnabled) << c.tab;
            EXPECT_EQ(d.IsEnabled(105), c.numberEnabled) << c.tab;
            if (c.pressNot) d.Press(103);
            // Text is typed only where the number field is enabled; a typed 'F' on tab 2 gives
            // number byte 'F'.
            if (c.numberEnabled) d.Type(105, "F");
            d.Press(gui::IdOk);
        });
        ASSERT_EQ(dialog.Execute(), gui::IdOk) << c.tab;
        EXPECT_EQ(dialog.KindByte(), c.kind) << c.tab;
        EXPECT_EQ(dialog.NumberByte(), c.number) << c.tab;
    }
}

// ---- coil dialog -------------------------------------------------------------------------------

TEST_F(LadderDialogs, CoilTimerModeTwoToOneStoresBlankReset) {
    // Timer 1 starts in mode 2 with reset input M3, so opening the dialog must show the block's
    // stored settings: mode index 1, reset kind index 2, number 3.
    TimerRecord& t1 = Program().blocks.Timer(1);
    t1.SetMode(2);
    t1.SetResetInput({'M', '3'});
    CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind('T'), 1, 1, false);
    ASSERT_EQ(RunCoil(dialog,
                      [&](CoilOutEdit& d) {
                          EXPECT_EQ(d.ComboSelection(kMode), 1)
                              << "the block's own settings, not defaults";
                          EXPECT_TRUE(d.IsShown(kResetGroup));
                          EXPECT_EQ(d.ComboSelection(kResetKind), 2);
                          EXPECT_EQ(d.GetText(kResetNumber), "3");
                          // Mode index 0 (mode 1) hides the reset group. On OK the stored reset
                          // input, bytes 6 and 7, becomes two blanks and does not keep M3.
                          Select(d, kMode, 0);
                          EXPECT_FALSE(d.IsShown(kResetGroup));
                          EXPECT_EQ(d.GetText(129), "On-delay timer mode 1");
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    // Byte 1 carries the mode in its high nibble: index 0 is mode 1 and stores 0x10, while the
    // flash timer test stores mode 7 as 0x70.
    EXPECT_EQ(t1[1], 0x10);
    EXPECT_EQ(t1[6], ' ');
    EXPECT_EQ(t1[7], ' ');
    EXPECT_EQ(dialog.TypeByte(), kCoilTypeNormal);
    EXPECT_EQ(dialog.KindByte(), 'T');
    EXPECT_EQ(dialog.NumberByte(), '1');
}

TEST_F(LadderDialogs, CoilDoubleUseRefusedUnlessTheCoilIsUnchanged) {
    Program().lines[3].SetCoil(kCoilTypeNormal, 'T', '3');
    Program().lines[7].SetCoil(kCoilTypeNormal, 'T', '4');
    CoilOutEdit same(nullptr, 3, 2, 3, 1, true);
    EXPECT_EQ(RunCoil(same, [](CoilOutEdit& d) { d.Press(gui::IdOk); }), gui::IdOk);
    EXPECT_TRUE(host().messages.empty());

    CoilOutEdit toT4(nullptr, 3, 2, 3, 1, true);
    EXPECT_EQ(RunCoil(toT4,
                      [&](CoilOutEdit& d) {
                          Select(d, kCoilNumber, 3);
                          Answer(gui::Answer::Ok);
                          d.Press(gui::IdOk);
                          EXPECT_TRUE(d.IsCreated());
                          d.Press(gui::IdCancel);
                      }),
              gui::IdCancel);
    EXPECT_EQ(OnlyMessage().text, "T4\n\nDouble Used !!");
    EXPECT_EQ(OnlyMessage().caption, "Error Message");

    // Q and M coils may be used on any number of lines.
    Program().lines[5].SetCoil(kCoilTypeNormal, 'Q', '1');
    CoilOutEdit q(nullptr, 9, 0, 1, 4, false);
    EXPECT_EQ(RunCoil(q,
                      [](CoilOutEdit& d) {
                          EXPECT_TRUE(d.IsEnabled(119));
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    EXPECT_EQ(q.TypeByte(), kCoilTypePulse);
    EXPECT_EQ(host().messages.size(), 1u);
}

TEST_F(LadderDialogs, CoilAnalogLimitsCappedAndZeroedByFormat) {
    CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind('G'), 2, 1, false);
    ASSERT_EQ(RunCoil(dialog,
                      [&](CoilOutEdit& d) {
                          // Source index 0 (V1) offers no unit format list, and index 2 (V3) shows
                          // it.
                          EXPECT_FALSE(d.IsShown(kList2)) << "V1 has no format list";
                          Select(d, kList1, 2); // V3
                          EXPECT_TRUE(d.IsShown(kList2));
                          Select(d, kList2, 2); // Freq.
                          Select(d, kMode, 2);
                          d.Type(kUpper, "100.00");
                          d.Type(kLower, "5");
                          // Switching the unit to volts reformats both limits: the upper shows
                          // 000.0, the lower 5 shows 005.0, and unit label 147 reads V.
                          Select(d, kList2, 0); // Volt.: 100 Hz cannot stay
                          EXPECT_EQ(d.GetText(kUpper), "000.0");
                          EXPECT_EQ(d.GetText(kLower), "005.0");
                          EXPECT_EQ(d.GetText(147), "V");
                          // With amps chosen, 25.0 is typed. Stored limits are in hundredths: the
                          // lower 5.0 reads back as 500 and the capped upper as 2000.
                          Select(d, kList2, 1); // Amp.
                          d.Type(kUpper, "25.0");
                          Grab(d, "coil_dialog_analog");
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    const AnalogCompareRecord& g2 = Program().blocks.AnalogCompare(2);
    // Mode index 2 stores mode 3, source index 2 (V3) stores 3, and unit index 1 (amps) stores 1.
    EXPECT_EQ(g2.Mode(), 3);
    EXPECT_EQ(g2.Source(), 3);
    EXPECT_EQ(g2.Unit(), 1);
    EXPECT_EQ(g2.UpperLimit(), 2000) << "25.0 mA is stored as 20.0";
    EXPECT_EQ(g2.LowerLimit(), 500);
}

TEST_F(LadderDialogs, CoilControlBlockSourcesAndTimes) {
    // The live analog reading that frequency 1 shows once its source is V3: 4250 is displayed as
    // 042.50.
    TheDocument().analog.Ref(3, 2) = 4250;
    CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind('F'), 2, 1, false);
    ASSERT_EQ(RunCoil(dialog,
                      [&](CoilOutEdit& d) {
                          EXPECT_EQ(d.GetText(kAccel), "0000.1");
                          d.Type(kFrequency1, "100");
                          Select(d, kSource1, 1); // V3
                          // With a V3 source the typed frequency field hides and the live reading
                          // takes its place.
                          EXPECT_FALSE(d.IsShown(kFrequency1));
                          EXPECT_TRUE(d.IsShown(kFrequency1Live));
                          EXPECT_EQ(d.GetText(kFrequency1Live), "042.50");
                          // 0 is below the 0.1~3600.0 s acceleration range. OK is refused with the
                          // box checked after the run, and the dialog stays open.
                          d.Type(kAccel, "0");
                          Answer(gui::Answer::Ok);
                          d.Press(gui::IdOk);
                          EXPECT_TRUE(d.IsCreated());
                          // Either focus on the field or a selection of its reformatted text
                          // counts as sending the user back to it.
                          EXPECT_EQ(d.FocusedControl() == kAccel ||
                                        d.SelectedText(kAccel) == "0000.0",
                                    true);
                          d.Type(kAccel, "0.1");
                          d.Type(kDecel, "10");
                          Grab(d, "coil_dialog_control_block");
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    EXPECT_EQ(OnlyMessage().text, "Over Range !!\n\nAcceleration time: 0.1~3600.0 sec");
    const ControlBlockRecord& f2 = Program().blocks.ControlBlock(2);
    EXPECT_EQ(f2.Frequency1Source(), kFrequencySourceV3);
    // With a V3 source these frequency bytes are zero; the typed 100 is not kept.
    EXPECT_EQ(f2[6], 0);
    EXPECT_EQ(f2[7], 0);
    EXPECT_EQ(f2[15] >> 4, 0) << "a V3 source stores 0";
    // Times are stored in tenths of a second. 0.1 s is 1, split over bytes 2 and 3 and the top
    // nibble of byte 14, and the 10 s deceleration reads back as 100.
    EXPECT_EQ(f2[2], 0x00);
    EXPECT_EQ(f2[3], 0x01);
    EXPECT_EQ(f2[14] >> 4, 0) << "0.1 s is 00001";
    EXPECT_EQ(f2.DecelTime(), 100);
}

TEST_F(LadderDialogs, CoilEncoderPresetsRefused) {
    struct Case {
        const char* a2;
        const char* c;
        const char* message; // nullptr: accepted
    };
    // C = 0 is below its lower bound of 1, and A2 = 65536 is one above 65535. Both at 65535 is
    // accepted. The expected texts end with a newline.
    const Case cases[] = {{"0", "0", "Over Range !!\n\nPreset Value(C):1~65535\n"},
                          {"65536", "1", "Over Range !!\n\nPreset Value(A2):0~65535\n"},
                          {"65535", "65535", nullptr}};
    for (const Case& c : cases) {
        host().messages.clear();
        CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind('H'), 4, 1, false);
        const int result = RunCoil(dialog, [&](CoilOutEdit& d) {
            d.Type(kPreset, c.a2);
            d.Type(kPreset2, c.c);
            if (c.message) Answer(gui::Answer::Ok);
            d.Press(gui::IdOk);
            if (c.message) {
                // Refused or not, the fields show their full format.
                EXPECT_EQ(d.GetText(kPreset2), std::string(5 - std::string(c.c).size(), '0') + c.c);
            }
            // A refused OK leaves the dialog open, so Cancel closes it and becomes the result. An
            // accepted OK has already closed it.
            if (d.IsCreated()) d.Press(gui::IdCancel);
        });
        if (c.message) {
            EXPECT_EQ(result, gui::IdCancel) << c.a2 << " " << c.c;
            EXPECT_EQ(OnlyMessage().text, c.message);
        } else {
            EXPECT_EQ(result, gui::IdOk);
            EXPECT_EQ(Program().blocks.EncoderCompare(4).PresetA2(), 65535);
            EXPECT_EQ(Program().blocks.EncoderCompare(4).PresetC(), 65535);
        }
    }
}

TEST_F(LadderDialogs, CoilOkWithoutChangesKeepsEveryRecordByteExact) {
    FunctionBlockTable& b = Program().blocks;
    // Hand-set bytes for one record of each block kind, two timers and two comparators. Opening
    // each block and pressing OK without touching a field must not rewrite any byte of any record.
    b.Timer(5).bytes = {0x85, 0x70, 0x12, 0x34, 0x05, 0x67, ' ', ' ', 0x32};
    b.Timer(6).bytes = {0x86, 0x40, 0x09, 0x99, 0x00, 0x00, 'h', '4', 0x13};
    b.Counter(2).bytes = {0x82, 0x30, 0x01, 0x23, 'q', '2', 'F', '8'};
    b.AnalogCompare(3).bytes = {0x83, 0x34, 0x02, 0x00, 0x01, 0x00, 0x00, 0x03};
    b.AnalogCompare(4).bytes = {0x84, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    b.AnalogCompare(4).SetUpperLimit(15000);
    b.EncoderCompare(2).bytes = {0x82, 0x10, 0x23, 0x45, 0x00, 0x07, 'M', 'C', 'i', '7', 0x41};
    b.ControlBlock(8).bytes = {0x88, 0x20, 0x60, 0x00, 0x12, 0x34, 0x00, 0x00,
                               0x50, 0x00, 'm',  'A',  'c',  '4',  0x31, 0x06};
    struct Case {
        char kind;
        int number;
    };
    const Case cases[] = {{'T', 5}, {'T', 6}, {'C', 2}, {'G', 3}, {'G', 4}, {'H', 2}, {'F', 8}};
    for (const Case& c : cases) {
        // A full copy is taken for each case and compared over every kind and number, so a write
        // to some other record is caught too.
        const FunctionBlockTable before = b;
        CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind(c.kind), c.number, 1, false);
        ASSERT_EQ(RunCoil(dialog,
                          [&](CoilOutEdit& d) {
                              Grab(d,
                                   std::string("coil_dialog_") + c.kind + std::to_string(c.number));
                              d.Press(gui::IdOk);
                          }),
                  gui::IdOk)
            << c.kind << c.number;
        for (int k = 0; k < kFunctionBlockKinds; ++k)
            for (int n = 1; n <= kRecordsPerKind; ++n)
                EXPECT_EQ(b.Record(FunctionBlockKind(k), n).bytes,
                          before.Record(FunctionBlockKind(k), n).bytes)
                    << c.kind << c.number << ": record " << kFunctionBlockLetters[k] << n;
    }
}

TEST_F(LadderDialogs, CoilTimerBasesAndFlashModeColumns) {
    CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind('T'), 2, 1, false);
    ASSERT_EQ(RunCoil(dialog,
                      [&](CoilOutEdit& d) {
                          // 123.4 fits the ddd.d mask, while 1234.5 is refused and leaves the
                          // field empty.
                          d.Type(kPreset, "123.4");
                          d.Type(kPreset, "1234.5");
                          EXPECT_EQ(d.GetText(kPreset), "")
                              << "the mask refuses what ddd.d cannot hold";
                          d.Type(kPreset, "12.5");
                          // Time base index 2 (1 Min) keeps the digits of 12.5 but drops the
                          // decimal point: 0125.
                          Select(d, kList1, 2); // 1 Min
                          EXPECT_EQ(d.GetText(kPreset), "0125");
                          EXPECT_EQ(d.GetText(113), "Min");
                          EXPECT_FALSE(d.IsShown(kPreset2));
                          // Mode index 6 shows the second preset, with On and Off labels for the
                          // two columns.
                          Select(d, kMode, 6);
                          EXPECT_TRUE(d.IsShown(kPreset2));
                          EXPECT_EQ(d.GetText(143), "On");
                          EXPECT_EQ(d.GetText(144), "Off");
                          Select(d, kList2, 1); // 1 Sec
                          d.Type(kPreset2, "42");
                          Grab(d, "coil_dialog_flash_timer");
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    const TimerRecord& t2 = Program().blocks.Timer(2);
    // Byte 1 is mode 7 (0x70). Bytes 2 and 3 hold the preset digits 0125 as 0x01 0x25, and bytes 4
    // and 5 hold 42 as 0x00 0x42. The reset input stays blank.
    EXPECT_EQ(t2.bytes,
              (std::array<std::uint8_t, 16>{0x82, 0x70, 0x01, 0x25, 0x00, 0x42, ' ', ' ', 0x23}));
}

TEST_F(LadderDialogs, CoilLiveModesRestrictFieldsRefreshValuesAndNoteTheWrite) {
    Program().lines[0].SetCoil(kCoilTypeNormal, 'C', '1');
    TheDocument().live.counterValue[1] = 17;
    NotedBlockWrite() = {3, 5}; // a stale note is cleared when the dialog opens
    CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind('C'), 1, 1, true, CoilLive::Monitor);
    ASSERT_EQ(RunCoil(dialog,
                      [&](CoilOutEdit& d) {
                          EXPECT_FALSE(NotedBlockWrite().Noted());
                          EXPECT_TRUE(d.TimerRunning(kTimerCoilValues));
                          for (int id : {101, 105, 117, kMode, 124, 120, kResetKind, kResetNumber})
                              EXPECT_FALSE(d.IsEnabled(id)) << id;
                          EXPECT_TRUE(d.IsEnabled(kPreset));
                          // counterValue is indexed by block number, and 17 is shown padded to
                          // four digits.
                          EXPECT_EQ(d.GetText(kCurrent), "0017");
                          TheDocument().live.counterValue[1] = 18;
                          // FireTimer runs the refresh at once, so the new live value 18 is picked
                          // up without waiting.
                          d.FireTimer(kTimerCoilValues);
                          EXPECT_EQ(d.GetText(kCurrent), "0018");
                          d.Type(kPreset, "25");
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    // Closing stops the refresh timer. The changed preset in monitor mode leaves a note with kind
    // 2 and number 1, and the preset is stored as 25.
    EXPECT_FALSE(dialog.TimerRunning(kTimerCoilValues));
    EXPECT_TRUE(dialog.BlockWriteNoted());
    EXPECT_EQ(NotedBlockWrite().kind, 2);
    EXPECT_EQ(NotedBlockWrite().number, 1);
    EXPECT_EQ(Program().blocks.Counter(1).Preset(), 25);

    // The same change in simulator mode notes nothing; an unchanged OK in monitor mode neither.
    CoilOutEdit sim(nullptr, 0, CoilOutEdit::TabOfKind('C'), 1, 1, true, CoilLive::Simulation);
    // The results are not checked; only the note is.
    RunCoil(sim, [](CoilOutEdit& d) {
        d.Type(kPreset, "30");
        d.Press(gui::IdOk);
    });
    EXPECT_FALSE(sim.BlockWriteNoted());
    CoilOutEdit same(nullptr, 0, CoilOutEdit::TabOfKind('C'), 1, 1, true, CoilLive::Monitor);
    RunCoil(same, [](CoilOutEdit& d) { d.Press(gui::IdOk); });
    EXPECT_FALSE(same.BlockWriteNoted());
    EXPECT_FALSE(NotedBlockWrite().Noted());
}

TEST_F(LadderDialogs, CoilBlankTabRemovesTheCoilAndCancelChangesNothing) {
    // Tab 2 with number 1 is T1. The blank tab disables the number combo, and OK returns blank
    // type, kind and number.
    CoilOutEdit blank(nullptr, 0, 2, 1, 1, true);
    ASSERT_EQ(RunCoil(blank,
                      [&](CoilOutEdit& d) {
                          SelectTab(d, CoilOutEdit::kTabBlank);
                          EXPECT_FALSE(d.IsEnabled(kCoilNumber));
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    EXPECT_EQ(blank.KindByte(), ' ');
    EXPECT_EQ(blank.TypeByte(), ' ');
    EXPECT_EQ(blank.NumberByte(), ' ');

    const FunctionBlockTable before = Program().blocks;
    // Cancel after typing a preset must leave timer 1's bytes as they were before the dialog.
    CoilOutEdit cancelled(nullptr, 0, 2, 1, 1, false);
    RunCoil(cancelled, [](CoilOutEdit& d) {
        d.Type(kPreset, "999.9");
        d.Press(gui::IdCancel);
    });
    EXPECT_EQ(Program().blocks.Timer(1).bytes, before.Timer(1).bytes);
}

TEST_F(LadderDialogs, CoilContactInputsTakeOnlyTheKindsNumbers) {
    CoilOutEdit dialog(nullptr, 0, CoilOutEdit::TabOfKind('C'), 3, 1, false);
    ASSERT_EQ(RunCoil(dialog,
                      [&](CoilOutEdit& d) {
                          // Counter 3's direction input uses kind combo 124 and number field 120.
                          // Choosing index 10 (m) resets the number to 1, and a typed 'f' is
                          // uppercased.
                          EXPECT_EQ(d.GetText(125), "Direction Set");
                          Select(d, 124, 10); // m
                          EXPECT_EQ(d.GetText(120), "1") << "a new kind starts at number 1";
                          d.Type(120, "f");
                          EXPECT_EQ(d.GetText(120), "F");
                          // Reset kind Q accepts only its own numbers, so 3 is refused and the
                          // field stays empty. On OK the reset input is stored as Q1.
                          Select(d, kResetKind, 1); // Q
                          d.Type(kResetNumber, "3");
                          EXPECT_EQ(d.GetText(kResetNumber), "") << "Q has no number 3";
                          d.Type(kPreset, "77");
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    const CounterRecord& c3 = Program().blocks.Counter(3);
    // Preset 77 is stored as 0x00 0x77, followed by direction input m F and reset input Q1.
    EXPECT_EQ(c3.bytes, (std::array<std::uint8_t, 16>{0x83, 0x10, 0x00, 0x77, 'm', 'F', 'Q', '1'}));

    // Relay number 12 is shown and stored as the single character 'C'. Output-type argument 3
    // checks reset button 118, and pressing set button 117 stores kCoilTypeRising.
    CoilOutEdit m(nullptr, 0, CoilOutEdit::TabOfKind('M'), 12, 3, false);
    ASSERT_EQ(RunCoil(m,
                      [&](CoilOutEdit& d) {
                          EXPECT_EQ(d.GetText(kCoilNumber), "C");
                          EXPECT_TRUE(d.IsChecked(118));
                          // Relays have no mode, and their preset field is hidden.
                          EXPECT_EQ(d.GetText(129), "   No Mode   ");
                          EXPECT_FALSE(d.IsShown(kPreset));
                          // Each output type says what it does under the pointer.
                          EXPECT_EQ(d.ToolTip(116), "Normal: the output follows the coil's power");
                          EXPECT_EQ(d.ToolTip(117), "Set: when powered, the output turns on and stays on");
                          EXPECT_EQ(d.ToolTip(118), "Reset: when powered, the output turns off and stays off");
                          EXPECT_EQ(d.ToolTip(119),
                                    "Toggle: each time the coil becomes powered, the output changes state");
                          Grab(d, "coil_dialog_relay");
                          d.Press(117);
                          d.Press(gui::IdOk);
                      }),
              gui::IdOk);
    EXPECT_EQ(m.KindByte(), 'M');
    EXPECT_EQ(m.NumberByte(), 'C');
    EXPECT_EQ(m.TypeByte(), kCoilTypeRising);
}

// ---- comments ----------------------------------------------------------------------------------

TEST_F(LadderDialogs, CommentLinesEditedAndInsertThenCancelLeavesTheProgram) {
    LadderEditor editor(Program(), TheDocument().header);
    Program().lines[0].SetContact(0, 'I', '1');
    RefreshConnectors(Program());
    const LadderProgram before = Program();
    ASSERT_TRUE(editor.InsertCommentRow(0));
    CommentDialog cancelled(nullptr, 0);
    // Template 21 is the comment dialog.
    OnDialog(21, [](gui::Dialog& d) {
        d.Type(101, "never kept");
        d.Press(gui::IdCancel);
    });
    ASSERT_EQ(cancelled.Execute(), gui::IdCancel);
    editor.DeleteLine(0);
    EXPECT_EQ(TheDocument().header.commentCount, 0);
    EXPECT_EQ(Program().rowKinds.bytes, before.rowKinds.bytes);
    EXPECT_EQ(Program().lines[0].bytes, before.lines[0].bytes);
    EXPECT_TRUE(Program().comments[0].Empty());

    ASSERT_TRUE(editor.InsertCommentRow(1));
    Program().comments[1].lines[2] = "old third line";
    CommentDialog edit(nullptr, 1);
    OnDialog(21, [this](gui::Dialog& d) {
        EXPECT_EQ(d.GetText(115), "old third line");
        // 60 characters are typed, and only the first 51 are kept.
        d.Type(101, std::string(60, 'x'));
        d.Type(116, "Motor start");
        Grab(d, "comment_dialog");
        d.Press(gui::IdOk);
    });
    ASSERT_EQ(edit.Execute(), gui::IdOk);
    const CommentBlock& c = Program().comments[1];
    EXPECT_EQ(c.lines[0], std::string(51, 'x'));
    EXPECT_EQ(c.lines[1], "");
    EXPECT_EQ(c.lines[2], "old third line");
    EXPECT_EQ(c.lines[3], "Motor start");
}

// ---- symbols -----------------------------------------------------------------------------------

TEST_F(LadderDialogs, SymbolPagesWorkingCopyAndViewChoice) {
    // Client command 205 opens the symbol dialog, template 16.
    MyEditClient& client = StartApp().Frame().Client();
    TheDocument().header.modified = false;
    TheDocument().header.kind = DocumentKind::PlcLadder;
    auto edit = [](gui::Dialog& d) {
        EXPECT_EQ(d.GetText(150), "I1");
        EXPECT_EQ(d.GetText(188), "");
        EXPECT_TRUE(d.IsEnabled(167));
        EXPECT_FALSE(d.IsEnabled(168)) << "row 8 of the I page is unused";
        EXPECT_TRUE(d.IsChecked(115));
        d.Type(163, "Motor");
        // Page buttons start at 102 for I; Q is 102 + 1 and T is 102 + 3.
        d.Press(102 + 1); // Q
        EXPECT_EQ(d.GetText(151), "Q2");
        EXPECT_EQ(d.GetText(176), "");
        EXPECT_FALSE(d.IsEnabled(163));
        EXPECT_EQ(d.GetText(163), "");
        d.Press(102 + 3); // T
        EXPECT_EQ(d.GetText(150), "T1");
        d.Type(113, "Delay timer 1x");
        EXPECT_EQ(d.GetText(113), "Delay timer ");
        d.Press(112);
    };
    // Cancel throws the working copy away: modified stays false, every symbol stays empty and the
    // view is unchanged.
    OnDialog(16, [&](gui::Dialog& d) {
        edit(d);
        d.Press(gui::IdCancel);
    });
    client.OnCommand(205);
    EXPECT_FALSE(TheDocument().header.modified);
    for (const std::string& s : Program().symbols.symbols)
        EXPECT_EQ(s, "");
    EXPECT_EQ(TheSymbolView(), SymbolView::Both);

    OnDialog(16, [&](gui::Dialog& d) {
        edit(d);
        d.Press(102); // back to I: the working copy kept Motor
        EXPECT_EQ(d.GetText(163), "Motor");
        Grab(d, "symbol_dialog");
        d.Press(gui::IdOk);
    });
    client.OnCommand(205);
    EXPECT_TRUE(TheDocument().header.modified);
    EXPECT_EQ(Program().symbols.symbols[2], "Motor");
    // T1's entry index is the entry counts of the pages ahead of T added up.
    EXPECT_EQ(Program().symbols.symbols[7 + 2 + 15], "Delay timer ");
    EXPECT_EQ(TheSymbolView(), SymbolView::SymbolOnly);
    EXPECT_FALSE(client.State().busy);
}

// ---- find and replace --------------------------------------------------------------------------

TEST_F(LadderDialogs, FindCollectsTheRequestAndStaysOpen) {
    // The find dialog is modeless: Create opens it, each OK posts to the owner, and only Cancel
    // closes it.
    RecordingWindow window;
    ShellState shell;
    LadderSearch& search = TheLadderSearch();
    // A two-blank contact text is shown as an empty field. Pump sits in the symbol field, disabled
    // while contact search (104) is checked.
    search.contactText = "  ";
    search.symbolText = "Pump";
    LadderFindDialog find(&window, shell, search);
    find.Create();
    EXPECT_TRUE(shell.findOpen);
    EXPECT_EQ(find.GetText(107), "");
    EXPECT_EQ(find.GetText(108), "Pump");
    EXPECT_FALSE(find.IsEnabled(108));
    EXPECT_TRUE(find.IsChecked(104));
    Grab(find, "find_dialog");

    // OK posts code 53 and leaves the dialog open.
    find.Press(gui::IdOk);
    EXPECT_EQ(window.codes, std::vector<int>{53});
    EXPECT_EQ(search.Find().text, "  ") << "an empty field looks for empty cells";
    EXPECT_FALSE(search.Find().backward);

    // 'm12' is cut to two characters, 'm1', and button 103 switches the search to backward.
    find.Type(107, "m12");
    find.Press(103);
    find.Press(gui::IdOk);
    EXPECT_EQ(search.contactText, "m1");
    EXPECT_TRUE(search.Find().backward);

    // Button 106 switches to symbol search and swaps which field is enabled. The symbol text is
    // cut to 12 characters, so 'Conveyor belt 2' becomes 'Conveyor bel'.
    find.Press(106);
    EXPECT_TRUE(find.IsEnabled(108));
    EXPECT_FALSE(find.IsEnabled(107));
    find.Type(108, "Conveyor belt 2");
    find.Press(gui::IdOk);
    EXPECT_TRUE(search.Find().symbol);
    EXPECT_EQ(search.Find().text, "Conveyor bel");
    EXPECT_EQ(window.codes.size(), 3u);
    EXPECT_TRUE(find.IsCreated());

    // Cancel closes the dialog and clears the shell's findOpen flag.
    find.Press(gui::IdCancel);
    EXPECT_FALSE(shell.findOpen);
    EXPECT_FALSE(find.IsCreated());
}

TEST_F(LadderDialogs, ReplaceFieldChecks) {
    struct Case {
        const char* find;
        const char* replacement;
        int captionId;     // 0: passes
        const char* text;  // message
        const char* shown; // the offending field afterwards
        const char* selected;
    };
    // 't9': the number is outside 1~8 and only the digit is selected. 'z1': unknown kind, and the
    // whole text is selected. ' M': the leading blank is dropped and no number follows, so nothing
    // is selected. 'ma': 'a' is outside 1~F. Only 'm1' to 'mA' passes, posting 54 and storing
    // newText.
    const Case cases[] = {
        {"t9", "", res::kStrFindFieldError,
         "Input 't9' Data Error !!\n\nValue is not range 1 to 8.", "t9", "9"},
        {"M1", "z1", res::kStrNewFieldError, "Input 'z1' Data Error !!", "z1", "z1"},
        {" M", "", res::kStrFindFieldError, "Input 'M' Data Error !!\n\nValue is not range 1 to F.",
         "M", ""},
        {"m1", "ma", res::kStrNewFieldError,
         "Input 'ma' Data Error !!\n\nValue is not range 1 to F.", "ma", "a"},
        {"m1", "mA", 0, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        host().messages.clear();
        RecordingWindow window;
        ShellState shell;
        LadderReplaceDialog replace(&window, shell);
        replace.Create();
        replace.Type(107, c.find);
        replace.Type(108, c.replacement);
        // The answer is queued only where a box is expected.
        if (c.captionId) Answer(gui::Answer::Ok);
        replace.Press(gui::IdOk);
        if (c.captionId) {
            EXPECT_TRUE(window.codes.empty()) << c.find << " " << c.replacement;
            const gui::MessageRecord& m = OnlyMessage();
            EXPECT_EQ(m.caption, LoadString(c.captionId));
            EXPECT_EQ(m.text, c.text);
            EXPECT_EQ(m.flags, gui::MbOk | gui::MbIconInformation);
            // The caption tells which field was at fault: the find field 107 or the new field 108.
            const int field = c.captionId == res::kStrFindFieldError ? 107 : 108;
            EXPECT_EQ(replace.GetText(field), c.shown);
            EXPECT_EQ(replace.SelectedText(field), c.selected);
        } else {
            EXPECT_EQ(window.codes, std::vector<int>{54});
            EXPECT_EQ(TheLadderSearch().newText, "mA");
        }
        EXPECT_TRUE(replace.IsCreated());
        // Quit closes the modeless dialog before the next case builds its own.
        replace.Quit();
    }
}

TEST_F(LadderDialogs, ReplaceNextKeepsTheDialogChangeAllClosesIt) {
    RecordingWindow window;
    ShellState shell;
    LadderSearch& search = TheLadderSearch();
    search.contactText = "  ";
    // Both blank texts are shown as empty fields.
    search.newText = " ";
    LadderReplaceDialog replace(&window, shell, search);
    replace.Create();
    EXPECT_TRUE(shell.replaceOpen);
    EXPECT_EQ(replace.GetText(107), "");
    EXPECT_EQ(replace.GetText(108), "");
    Grab(replace, "replace_dialog");

    // One-character entries are filled out to two: '-' becomes '--' and 'd' becomes 'd-'. Button
    // 109 picks the from-start direction.
    replace.Type(107, "-");
    replace.Type(108, "d");
    replace.Press(109);
    // OK is a single replace: it posts 54 and leaves the dialog open.
    replace.Press(gui::IdOk);
    EXPECT_EQ(replace.GetText(107), "--");
    EXPECT_EQ(replace.GetText(108), "d-");
    ReplaceRequest r = search.Replace();
    EXPECT_EQ(r.text, "--");
    EXPECT_EQ(r.newKind, 'd');
    EXPECT_EQ(r.newNumber, '-');
    EXPECT_EQ(r.direction, ReplaceDirection::FromStart);
    EXPECT_FALSE(r.all);
    EXPECT_TRUE(replace.IsCreated());

    replace.Type(107, "I3");
    replace.Type(108, "");
    // Button 110 is change all. It posts a second 54 with all set and closes the dialog; the empty
    // new field gives a blank kind.
    replace.Press(110);
    r = search.Replace();
    EXPECT_TRUE(r.all);
    EXPECT_EQ(r.text, "I3");
    EXPECT_EQ(r.newKind, ' ');
    EXPECT_EQ(window.codes, (std::vector<int>{54, 54}));
    EXPECT_FALSE(replace.IsCreated());
    EXPECT_FALSE(shell.replaceOpen);
}
