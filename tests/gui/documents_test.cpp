// New, Open, Save, Save As, the recent files and the switch between ladder and parameter
// documents, driven through the frame's commands and keys as a person would.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/type_dialog.h"
#include "gui/keys.h"
#include "ladder/ui/my_edit_child.h"
#include "model/recent_files.h"
#include "model/text_stream.h"
#include "params/ui/invp_dialog.h"
#include "params/ui/parameter_list_view.h"
#include "support/gui_test.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSavedDialog = 26;

class DocumentsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("kelmora_docs_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        oldCwd_ = fs::current_path();
        // The old working directory is kept so that TearDown can return to it before it removes
        // the test folder.
        fs::current_path(dir_); // the program folder is where the program starts
        // The shared document is reset so that nothing from an earlier test (model, file name,
        // modified flag, history) carries into this one.
        TheDocument() = AppDocument{};
    }
    void TearDown() override {
        // The working directory is restored before the folder is removed, so the folder being
        // deleted is no longer the current one.
        GuiTest::TearDown();
        fs::current_path(oldCwd_);
        fs::remove_all(dir_);
    }
    // Every helper that reaches the frame (Client, Docs, NewDocument, SaveAs, EditSetting,
    // RecentItems) dereferences frame_, so Start must run first in each test.
    MyFrame& Start() {
        MyFrame& frame = StartApp().Frame();
        frame_ = &frame;
        return frame;
    }
    MyEditClient& Client() { return frame_->Client(); }
    Documents& Docs() { return Client().Docs(); }
    AppDocument& Doc() { return TheDocument(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // New through "Model select": model by name, frequency and kind by their list position.
    void NewDocument(const std::string& model, int kind, int frequency = 0) {
        // A failed ASSERT here only leaves this helper; the calling test carries on after it.
        ScriptModelSelect(model, kind, frequency);
        ASSERT_TRUE(frame_->Click(cmd::New));
    }
    void ExpectSavedNotice() {
        // Dialogs are scripted ahead of time: the handler must be registered before the command
        // that shows the notice.
        OnDialog(kSavedDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    }
    void SaveAs(const std::string& path) {
        // File dialogs take the queued paths in order, one each; a std::nullopt entry, as other
        // tests queue, answers a dialog with Cancel.
        host().filePaths.push_back(path);
        ASSERT_TRUE(frame_->Click(cmd::SaveAs));
    }
    // The list is dereferenced without a check, so this is only valid while a parameter document
    // is open.
    ParameterListView& List() { return *Docs().ParameterList(); }
    // 3-00 set to a value through the list and its editor.
    void EditSetting(ParameterCode code, const std::string& entry) {
        // Presses Down one row at a time until the selection reaches the code's position. It never
        // moves up, so a selection that starts below the target stays there and the ASSERT then
        // fails.
        ParameterListView& list = List();
        while (list.SelectedRow() < CodeToPosition(code)) frame_->PressKey(gui::vk::Down);
        ASSERT_EQ(list.CodeAt(list.SelectedRow()), code);
        // The entry is captured by value because the handler runs later, when Space opens the
        // editor.
        OnDialog(INVPDialog::kTemplate, [entry](gui::Dialog& d) {
            d.Type(INVPDialog::kValue, entry);
            d.Press(gui::IdOk);
        });
        frame_->PressKey(gui::vk::Space);
    }
    // The File menu's items between the last fixed separator and "E&xit".
    std::vector<std::string> RecentItems() {
        // PopupTexts(0) gives the texts of the frame's first menu, separators included as "-".
        std::vector<std::string> texts = frame_->PopupTexts(0);
        std::vector<std::string> out;
        const auto print = std::find(texts.begin(), texts.end(), "&Print...\tCtrl+P");
        // The recent entries start two items after Print, past the separator that follows it. The
        // separator just before Exit is collected too, which is why every expected list ends in
        // "-".
        for (auto it = print + 2; it != texts.end() && *it != "E&xit"; ++it) out.push_back(*it);
        return out;
    }
    void PutLadderRung(LadderProgram& p) {
        // I1 -- Q1 on line 1.
        LadderLine& line = p.lines[0];
        line.bytes[0] = 'I';
        line.bytes[1] = '1';
        for (int b : {2, 5, 8}) line.bytes[b] = kGlyphWire;
        line.bytes[LadderLine::kCoilType] = kCoilTypeNormal;
        line.bytes[LadderLine::kCoilKind] = 'Q';
        line.bytes[LadderLine::kCoilNumber] = '1';
        // Brings the program's connectors in line with the bytes written above, which were set
        // directly rather than through the editor.
        RefreshConnectors(p);
    }

    // dir_ is this test's own folder and the working directory while it runs; oldCwd_ is restored
    // in TearDown.
    fs::path dir_, oldCwd_;
    // Null until Start.
    MyFrame* frame_ = nullptr;
};

TEST_F(DocumentsTest, NewMakesTheChosenDocumentAndItsWindowOnce) {
    MyFrame& frame = Start();
    // The handler checks the dialog's defaults, then picks DRV4-015, frequency item 1 and kind
    // item 1. The checks after New show that these give a ladder of model code 415 without 50 Hz
    // defaults.
    OnDialog(TypeDialog::kTemplate, [this](gui::Dialog& d) {
        // Opens on the current model, 50 Hz and "Inverter parameter".
        EXPECT_EQ(d.ComboCount(TypeDialog::kModel), 11);
        EXPECT_EQ(d.ComboItem(TypeDialog::kModel, 0), "DRV2-0P5");
        EXPECT_EQ(d.ComboItem(TypeDialog::kModel, 4), "DRV4-001");
        EXPECT_EQ(d.ComboSelection(TypeDialog::kModel), 0);
        EXPECT_EQ(d.ComboSelection(TypeDialog::kFrequency), 0);
        EXPECT_EQ(d.ComboSelection(TypeDialog::kKind), 0);
        EXPECT_EQ(d.GetText(TypeDialog::kDescription).substr(0, 9), "DRV2-0P5:");
        d.Type(TypeDialog::kModel, "DRV4-015");
        EXPECT_EQ(d.GetText(TypeDialog::kDescription).substr(0, 9), "DRV4-015:");
        EXPECT_GT(d.GetText(TypeDialog::kDescription).size(), 79u); // not cut to 80
        d.ComboSelect(TypeDialog::kFrequency, 1);
        d.ComboSelect(TypeDialog::kKind, 1);
        Grab(d, "model_select");
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame.Click(cmd::New));
    MyEditChild* window = Docs().Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Doc().header.kind, DocumentKind::PlcLadder);
    EXPECT_EQ(Doc().header.modelCode, 415);
    EXPECT_FALSE(Doc().header.Use50HzDefaults);
    // A document made by New starts unmodified and without a file, so the file pane shows the
    // kind's default name.
    EXPECT_FALSE(Doc().header.modified);
    EXPECT_FALSE(Doc().hasFile);
    EXPECT_TRUE(Client().State().documentOpen);
    EXPECT_TRUE(Client().TimerRunning(kTimerOnline));
    EXPECT_TRUE(frame.ToolBarVisible(frame.LadderBar()));
    EXPECT_EQ(frame.StatusText(PaneFile), "None.plc");
    EXPECT_EQ(frame.StatusText(PaneModel), "Model:DRV4-015");
    // The document's folder is the working directory SetUp moved into.
    EXPECT_EQ(Doc().header.folder, dir_.string());
    EXPECT_EQ(window->ClientRect().Height() > 0, true);

    // A parameter document in the same window, without "Ladder Tools"; 60 Hz defaults.
    NewDocument("DRV4-015", 0, 1);
    // The same child window is reused for the new kind; it is not recreated.
    EXPECT_EQ(Docs().Window(), window);
    EXPECT_EQ(Doc().header.kind, DocumentKind::InverterParameters);
    EXPECT_FALSE(frame.ToolBarVisible(frame.LadderBar()));
    EXPECT_EQ(frame.StatusText(PaneFile), "None.vdx");
    EXPECT_EQ(Doc().params.set.Row({3, 0}).setting, 6000);
    EXPECT_EQ(List().Count(), 156);
    // Of the 156 parameter rows, 25 fit one page of the list.
    EXPECT_EQ(List().RowsPerPage(), 25);
}

// "&Ladder Toolbar" off gives the bar's room to the ladder window, leaving no empty strip; on
// takes it back. The parameter list has the same room as a ladder without the bar.
TEST_F(DocumentsTest, LadderToolbarToggleResizesTheWindow) {
    MyFrame& frame = Start();
    NewDocument("DRV2-0P5", 1);
    MyEditChild* window = Docs().Window();
    ASSERT_NE(window, nullptr);
    const int withBar = window->ClientRect().Height();
    ASSERT_TRUE(frame.Click(cmd::LadderToolbar));
    EXPECT_FALSE(frame.ToolBarVisible(frame.LadderBar()));
    // Hiding the bar gives its 33 pixels of height to the ladder window.
    EXPECT_EQ(window->ClientRect().Height(), withBar + 33);
    ASSERT_TRUE(frame.Click(cmd::LadderToolbar));
    EXPECT_TRUE(frame.ToolBarVisible(frame.LadderBar()));
    EXPECT_EQ(window->ClientRect().Height(), withBar);
    // The bar is hidden before the switch, so the parameter list below is compared with a ladder
    // that has no bar.
    ASSERT_TRUE(frame.Click(cmd::LadderToolbar));
    NewDocument("DRV2-0P5", 0);
    EXPECT_EQ(window->ClientRect().Height(), withBar + 33);
    NewDocument("DRV2-0P5", 1);
    EXPECT_TRUE(frame.ToolBarVisible(frame.LadderBar())) << "a ladder brings its bar back";
    EXPECT_EQ(window->ClientRect().Height(), withBar);
}

// Ctrl+Z in a parameter document takes back an offline edit, and the list shows it.
TEST_F(DocumentsTest, UndoInAParameterDocument) {
    MyFrame& frame = Start();
    NewDocument("DRV2-0P5", 0);
    // Enabled states are refreshed explicitly before StateOf is read, so they reflect the current
    // document.
    frame.RefreshCommands();
    EXPECT_FALSE(frame.StateOf(cmd::Undo).enabled);
    EXPECT_TRUE(frame.StateOf(cmd::Find).enabled);
    EditSetting({3, 0}, "60");
    const int row = CodeToPosition({3, 0});
    ASSERT_EQ(Doc().params.set.listTexts.setting[row], "60.00   ");
    frame.RefreshCommands();
    EXPECT_TRUE(frame.StateOf(cmd::Undo).enabled);
    // The modifier flags hold Ctrl, making this Ctrl+Z; the key is released again so the next key
    // press starts clean.
    frame.PressKey('Z', {true, false});
    frame.ReleaseKey('Z', {true, false});
    // Undo puts back the 50 Hz default of 5000 and also rewrites the list's text.
    EXPECT_EQ(Doc().params.set.Row({3, 0}).setting, 5000);
    EXPECT_EQ(Doc().params.set.listTexts.setting[row], "50.00   ");
    ASSERT_TRUE(frame.Click(cmd::Redo));
    EXPECT_EQ(Doc().params.set.listTexts.setting[row], "60.00   ");
    // Another document starts without history.
    Answer(gui::Answer::No);
    NewDocument("DRV2-0P5", 1);
    frame.RefreshCommands();
    EXPECT_FALSE(frame.StateOf(cmd::Undo).enabled);
    EXPECT_FALSE(frame.StateOf(cmd::Redo).enabled);
}

TEST_F(DocumentsTest, CancelInModelSelectLeavesTheDocumentEvenAfterNo) {
    Start();
    NewDocument("DRV2-0P5", 0);
    EditSetting({3, 0}, "60");
    ASSERT_TRUE(Doc().header.modified);

    // No answers the save question. The model dialog is then cancelled, and the checks below show
    // that the document keeps its kind, model, edit and modified flag.
    Answer(gui::Answer::No);
    OnDialog(TypeDialog::kTemplate, [](gui::Dialog& d) {
        d.Type(TypeDialog::kModel, "DRV4-001");
        d.ComboSelect(TypeDialog::kKind, 1);
        d.Press(gui::IdCancel);
    });
    ASSERT_TRUE(frame_->Click(cmd::New));
    // Exactly one message: the save question comes before the model dialog, and Cancel adds no
    // further message.
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save File ?");
    EXPECT_EQ(host().messages[0].caption, "Message Box");
    EXPECT_EQ(host().messages[0].flags, gui::MbYesNoCancel | gui::MbIconQuestion);
    EXPECT_EQ(Doc().header.kind, DocumentKind::InverterParameters);
    EXPECT_EQ(Doc().header.modelCode, 1205);
    EXPECT_EQ(Doc().params.set.Row({3, 0}).setting, 6000);
    EXPECT_TRUE(Doc().header.modified);
}

TEST_F(DocumentsTest, SameKindOtherModelMarksTheDocumentModified) {
    MyFrame& frame = Start();
    NewDocument("DRV2-0P5", 0);
    EXPECT_FALSE(Doc().header.modified);
    // Switching to another model of the same kind converts the document in place and counts as a
    // change.
    NewDocument("DRV4-001", 0);
    EXPECT_EQ(frame.StatusText(PaneModel), "Model:DRV4-001");
    EXPECT_EQ(Doc().header.modelCode, 401);
    EXPECT_EQ(Doc().params.set.Row({0, 7}).setting, 4400); // the 400 V class line voltage
    EXPECT_TRUE(Doc().header.modified);
    // The same model again is no change.
    Answer(gui::Answer::No);
    NewDocument("DRV4-001", 0);
    EXPECT_FALSE(Doc().header.modified);
}

TEST_F(DocumentsTest, SaveOnANewDocumentAsksForANameThenWritesAtOnce) {
    MyFrame& frame = Start();
    NewDocument("DRV2-0P5", 1);
    Doc().header.modified = true;

    host().filePaths.push_back(Path("first")); // no extension typed: the kind's is added
    ExpectSavedNotice();
    // Ctrl+S on a document that has no file goes through Save As.
    frame.PressKey('S', {true, false});
    frame.ReleaseKey('S', {true, false});
    ASSERT_EQ(host().fileDialogs.size(), 1u);
    EXPECT_TRUE(host().fileDialogs[0].save);
    EXPECT_EQ(host().fileDialogs[0].title, "File Save As Dialog ");
    EXPECT_EQ(host().fileDialogs[0].filter, "Ladder File (*.plc)|*.plc");
    EXPECT_TRUE(fs::exists(Path("first.plc")));
    EXPECT_EQ(fs::file_size(Path("first.plc")), 4443u);
    EXPECT_TRUE(Doc().hasFile);
    EXPECT_FALSE(Doc().header.modified);
    EXPECT_EQ(frame.StatusText(PaneFile), "first.plc");
    // Only the model dialog and the saved notice appear here; the Save As file dialog is counted
    // in fileDialogs instead.
    EXPECT_EQ(host().dialogsRun, (std::vector<int>{TypeDialog::kTemplate, kSavedDialog}));

    // Loaded or saved once: Save writes without asking.
    Doc().header.modified = true;
    ExpectSavedNotice();
    ASSERT_TRUE(frame.Click(cmd::Save));
    // Still one file dialog: the second save wrote without asking.
    EXPECT_EQ(host().fileDialogs.size(), 1u);
    EXPECT_FALSE(Doc().header.modified);
}

TEST_F(DocumentsTest, SaveAsRefusesLongNamesAndAsksBeforeReplacing) {
    MyFrame& frame = Start();
    NewDocument("DRV2-0P5", 1);
    // tooLong is one character over the 255 limit the error message states; longest is exactly at
    // it.
    const std::string tooLong(256, 'a'), longest(255, 'b');

    // 256 characters before ".plc": refused, and the dialog comes back.
    host().filePaths.push_back(Path(tooLong + ".plc"));
    // The second, cancelled dialog ends the Save As loop that the refusal restarts.
    host().filePaths.push_back(std::nullopt);
    Answer(gui::Answer::Ok);
    ASSERT_TRUE(frame.Click(cmd::SaveAs));
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "The File Name is Too Long!(Max=255)");
    EXPECT_EQ(host().messages[0].caption, "File Save As Dialog Error");
    EXPECT_EQ(host().messages[0].flags, gui::MbOk | gui::MbIconError);
    // Two dialogs ran: the refused one and the cancelled one it reopened.
    EXPECT_EQ(host().fileDialogs.size(), 2u);
    EXPECT_FALSE(Doc().hasFile);

    // 255 characters pass the check. This file system takes no name that long, so the write
    // itself fails and says so; the document keeps its name and its changes.
    host().messages.clear();
    Doc().header.modified = true;
    host().filePaths.push_back(Path(longest + ".plc"));
    Answer(gui::Answer::Ok);
    ASSERT_TRUE(frame.Click(cmd::SaveAs));
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Error opening file !!");
    EXPECT_EQ(Doc().header.fileName, "None.plc");
    EXPECT_TRUE(Doc().header.modified);
    // A failed write adds nothing to the recent list.
    EXPECT_EQ(Docs().Recent().Count(), 0);

    // An existing file is replaced only after Yes.
    ASSERT_TRUE(WriteFileReplacing(Path("old.plc"), "keep"));
    host().messages.clear();
    // The same path is queued twice: No to the first replace question reopens the dialog, and Yes
    // to the second lets the write go through.
    host().filePaths.push_back(Path("old.plc"));
    host().filePaths.push_back(Path("old.plc"));
    Answer(gui::Answer::No);
    Answer(gui::Answer::Yes);
    ASSERT_TRUE(frame.Click(cmd::SaveAs));
    ASSERT_EQ(host().messages.size(), 2u);
    EXPECT_EQ(host().messages[0].text, "old.plc already exists.\nDo you want to replace it?");
    // The size is now that of a written ladder, so the old four bytes were replaced.
    EXPECT_EQ(fs::file_size(Path("old.plc")), 4443u);
    EXPECT_EQ(Doc().header.fileName, "old.plc");
}

TEST_F(DocumentsTest, OpeningAnotherKindSwitchesTheView) {
    MyFrame& frame = Start();
    NewDocument("DRV4-001", 1);
    PutLadderRung(Doc().program);
    Doc().header.modified = true;
    SaveAs(Path("rung.plc"));

    NewDocument("DRV2-0P5", 0); // another model: counts as changed
    ASSERT_FALSE(frame.ToolBarVisible(frame.LadderBar()));
    host().filePaths.push_back(Path("rung.plc"));
    // No answers the save question that the model change raised.
    Answer(gui::Answer::No);
    ASSERT_TRUE(frame.Click(cmd::Open));
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save ?");
    EXPECT_EQ(host().messages[0].caption, "Hit Message");
    // The first file dialog was the Save As of rung.plc; the second is Open.
    ASSERT_EQ(host().fileDialogs.size(), 2u);
    EXPECT_EQ(host().fileDialogs[1].title, "File Open Dialog ");
    EXPECT_EQ(host().fileDialogs[1].filter.substr(0, 34), "VELDRIX Files (*.vdx;*.cmp;*.plc)|");
    EXPECT_EQ(Doc().header.kind, DocumentKind::PlcLadder);
    EXPECT_TRUE(frame.ToolBarVisible(frame.LadderBar()));
    EXPECT_EQ(Doc().program.lines[0].bytes[0], 'I');
    EXPECT_EQ(Doc().program.lines[0].CoilKind(), 'Q');
    // The model comes from the file, not from the parameter document that was open before.
    EXPECT_EQ(Doc().header.modelCode, 401);
    EXPECT_EQ(frame.StatusText(PaneModel), "Model:DRV4-001");
    EXPECT_EQ(frame.StatusText(PaneFile), "rung.plc");
    EXPECT_TRUE(Doc().hasFile);

    // Files that are not ours, or not there, change nothing.
    ASSERT_TRUE(WriteFileReplacing(Path("other.vdx"), "not a drive file at all"));
    // A file with foreign contents and a missing file each give one error box and leave the open
    // ladder as it was.
    for (const std::string& name : {std::string("other.vdx"), std::string("missing.plc")}) {
        host().messages.clear();
        host().filePaths.push_back(Path(name));
        Answer(gui::Answer::Ok);
        ASSERT_TRUE(frame.Click(cmd::Open));
        ASSERT_EQ(host().messages.size(), 1u);
        EXPECT_EQ(host().messages[0].caption, "Error Message");
        EXPECT_EQ(Doc().header.fileName, "rung.plc");
        EXPECT_EQ(Doc().header.kind, DocumentKind::PlcLadder);
    }
    // Messages are cleared on each pass, so this text is the missing file's.
    EXPECT_EQ(host().messages[0].text, "Error opening file !!");
}

TEST_F(DocumentsTest, RecentMenuOrdersByLastSaveAndDropsTheOldest) {
    MyFrame& frame = Start();
    EXPECT_TRUE(RecentItems().empty());
    NewDocument("DRV2-0P5", 1);
    const std::string sep(1, PathSeparator());
    const std::string w = dir_.string() + sep;
    SaveAs(Path("A.plc"));
    SaveAs(Path("B.plc"));
    // Yes answers the question about replacing the A.plc that already exists.
    Answer(gui::Answer::Yes); // A is there already
    SaveAs(Path("A.plc"));
    // Saving A again moves it back to the top; entries show the full path.
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 " + w + "A.plc", "&2 " + w + "B.plc", "-"}));
    std::string names;
    ASSERT_TRUE(ReadFileBytes(Path("lastfile.cpu"), names));
    // The list file holds bare names, each ending in CRLF, padded with empty lines to four.
    EXPECT_EQ(names, "A.plc\r\nB.plc\r\n\r\n\r\n");

    // Worked through from A, B: C gives C, A, B; D gives D, C, A, B; E gives E, D, C, A, so B, the
    // oldest, falls out of the four slots.
    for (const char* name : {"C.plc", "D.plc", "E.plc"}) SaveAs(Path(name));
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 " + w + "E.plc", "&2 " + w + "D.plc",
                                                       "&3 " + w + "C.plc", "&4 " + w + "A.plc", "-"}));
    // The recent entries are refused in monitor mode.
    Client().State().monitorMode = true;
    // Click returns false when the command is refused.
    EXPECT_FALSE(frame.Click(cmd::FirstRecent));
    Client().State().monitorMode = false;
}

// A long name stays whole in the list and opens; the menu shows what the list files hold.
TEST_F(DocumentsTest, RecentEntriesKeepWholeNamesAndComeFromTheListFiles) {
    MyFrame& frame = Start();
    const std::string sep(1, PathSeparator());
    const std::string w = dir_.string() + sep;
    // 120 characters plus ".plc": a name of 124 characters.
    const std::string longName = std::string(120, 'r') + ".plc";
    NewDocument("DRV4-001", 1);
    PutLadderRung(Doc().program);
    SaveAs(Path(longName));
    ASSERT_EQ(RecentItems(), (std::vector<std::string>{"&1 " + w + longName, "-"}));
    NewDocument("DRV4-001", 1);
    // The first recent item opens its file directly, with no file dialog queued.
    ASSERT_TRUE(frame.Click(cmd::FirstRecent));
    EXPECT_TRUE(host().messages.empty()) << host().messages[0].text;
    EXPECT_EQ(Doc().header.fileName, longName);
    EXPECT_EQ(Doc().program.lines[0].CoilKind(), 'Q');

    // Lists that cannot be written keep what they hold, and so does the menu.
    fs::permissions(Path("lastfile.cpu"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    SaveAs(Path("other.plc"));
    // The menu still shows the old entry, matching the list file that could not be written.
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 " + w + longName, "-"}));
    // Writable again, so that the folder can go (Windows deletes no read-only file).
    fs::permissions(Path("lastfile.cpu"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(DocumentsTest, StartUpListsTheNamedEntriesBeforeExit) {
    // The names file and the folders file are read line by line; an entry is its folder, a
    // separator and its name.
    ASSERT_TRUE(WriteFileReplacing(Path("lastfile.cpu"), "one.plc\r\ntwo.vdx\r\n\r\n\r\n"));
    ASSERT_TRUE(WriteFileReplacing(Path("lastfile.dir"), "/w\r\n/v\r\n\r\n\r\n"));
    Start();
    const std::string sep(1, PathSeparator());
    const std::vector<std::string> texts = frame_->PopupTexts(0);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
              (std::vector<std::string>{"&1. /w" + sep + "one.plc", "&2. /v" + sep + "two.vdx", "-", "E&xit"}));
    EXPECT_TRUE(frame_->HasMenuItem(cmd::FirstRecent + 1));
    // Only two recent commands exist, one for each non-empty entry.
    EXPECT_FALSE(frame_->HasMenuItem(cmd::FirstRecent + 2));
}

TEST_F(DocumentsTest, WholeRoundTripThroughTheRecentItems) {
    MyFrame& frame = Start();
    // A ladder of model 401 with one rung.
    NewDocument("DRV4-001", 1);
    PutLadderRung(Doc().program);
    Doc().header.modified = true;
    SaveAs(Path("line.plc"));

    // A parameter document with 3-00 at 60.00, edited in the list.
    NewDocument("DRV2-0P5", 0);
    EXPECT_EQ(Doc().params.set.Row({3, 0}).setting, 5000);
    EditSetting({3, 0}, "60.00");
    EXPECT_EQ(Doc().params.set.Row({3, 0}).setting, 6000);
    EXPECT_TRUE(Doc().header.modified);
    Grab(*Docs().Window(), "parameter_document");
    SaveAs(Path("drive.vdx"));
    EXPECT_FALSE(Doc().header.modified);

    // Back to the ladder from the menu's second item, then the parameters from the first.
    ASSERT_EQ(RecentItems().size(), 3u);
    // drive.vdx was saved last, so the ladder is second.
    ASSERT_TRUE(frame.Click(cmd::FirstRecent + 1));
    EXPECT_EQ(Doc().header.kind, DocumentKind::PlcLadder);
    EXPECT_EQ(Doc().header.fileName, "line.plc");
    EXPECT_EQ(Doc().program.lines[0].bytes[0], 'I');
    EXPECT_EQ(Doc().program.lines[0].CoilKind(), 'Q');
    EXPECT_TRUE(frame.ToolBarVisible(frame.LadderBar()));
    // Opening does not reorder the list.
    EXPECT_EQ(Docs().Recent().names[0], "drive.vdx");

    ASSERT_TRUE(frame.Click(cmd::FirstRecent));
    EXPECT_EQ(Doc().header.kind, DocumentKind::InverterParameters);
    EXPECT_EQ(Doc().params.set.Row({3, 0}).setting, 6000);
    EXPECT_EQ(Doc().params.set.listTexts.setting[CodeToPosition({3, 0})], "60.00   ");
    EXPECT_EQ(Doc().header.modelCode, 1205);
    EXPECT_FALSE(Doc().header.modified);
    EXPECT_FALSE(frame.ToolBarVisible(frame.LadderBar()));
    // An opened parameter document starts with the list at its first row, which is also the
    // selected one.
    EXPECT_EQ(List().First(), 0);
    EXPECT_EQ(List().Selected(), 0);

    // Unsaved changes are offered for saving before a recent file replaces them.
    Doc().header.modified = true;
    // No answers the save question that the modified flag raises; the ladder then replaces the
    // document.
    Answer(gui::Answer::No);
    ASSERT_TRUE(frame.Click(cmd::FirstRecent + 1));
    EXPECT_EQ(host().messages.back().text, "Do You Want To Save ?");
    EXPECT_EQ(Doc().header.kind, DocumentKind::PlcLadder);
}

TEST_F(DocumentsTest, ClosingAModifiedDocumentSavesOnYes) {
    MyFrame& frame = Start();
    NewDocument("DRV2-0P5", 0);
    SaveAs(Path("close.vdx"));
    EditSetting({3, 0}, "55");
    // CanClose asks about saving the modified document; Yes saves it to its file, which brings up
    // the saved notice.
    Answer(gui::Answer::Yes);
    ExpectSavedNotice();
    EXPECT_TRUE(Client().CanClose());
    EXPECT_FALSE(Doc().header.modified);

    // Yes on a new document whose Save As is cancelled keeps the program open.
    NewDocument("DRV2-0P5", 0);
    EditSetting({3, 0}, "55");
    Answer(gui::Answer::Yes);
    // Yes on a document without a file opens Save As; the cancelled dialog makes CanClose refuse.
    host().filePaths.push_back(std::nullopt);
    EXPECT_FALSE(Client().CanClose());
    (void)frame;
}

} // namespace
