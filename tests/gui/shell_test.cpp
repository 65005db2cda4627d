// The frame's commands, keys, timers and closing, driven as a person would.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "ops/ui/speed_dialog.h"
#include "app/my_app.h"
#include "gui/dialog.h"
#include "gui/keys.h"
#include "gui/pictures.h"
#include "model/recent_files.h"
#include "support/gui_test.h"

#ifdef KELMORA_GUI_BACKEND_qt
#include "gui/qt/impl.h"

#include <QWidget>
#endif

#include <memory>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Stands in for the document window: records the notifications it gets.
class RecordingWindow : public gui::Window {
public:
    // Codes of the notifications whose family is kFamilyDocument, in the order they arrived;
    // notifications of any other family are dropped, so the tests compare against document codes
    // only.
    std::vector<int> codes;
    void OnUser(int code, int family) override {
        if (family == kFamilyDocument) codes.push_back(code);
    }
};

// Builds a shell state from flag letters; each letter that is present sets one field, and each
// absent letter leaves that field false. The letters are case-sensitive: 'D' means a document is
// open and 'd' means it is modified. The state points at the caller's header, so the header must
// outlive the state. For example, "DLd" gives an open, modified ladder document with no link, and
// "" gives an inverter-parameter document that is not open.
ShellState StateWith(const std::string& flags, DocumentHeader& header) {
    ShellState s;
    s.document = &header;
    header.kind = flags.find('L') != std::string::npos ? DocumentKind::PlcLadder
                                                        : DocumentKind::InverterParameters;
    header.modified = flags.find('d') != std::string::npos;
    s.documentOpen = flags.find('D') != std::string::npos;
    s.linked = flags.find('K') != std::string::npos;
    s.monitorMode = flags.find('M') != std::string::npos;
    s.simulatorMode = flags.find('S') != std::string::npos;
    s.simulationRunning = flags.find('R') != std::string::npos;
    s.compareDocument = flags.find('C') != std::string::npos;
    s.ladderRunning = flags.find('U') != std::string::npos;
    return s;
}

} // namespace

// Each case pairs a command with a state string and the enabled flag that CommandEnable must
// return for that state.
TEST(CommandTable, EnableRules) {
    struct Case {
        int id;
        // 'U' (ladder running on the drive) is read by StateWith as well, although this legend
        // leaves it out.
        const char* state; // D doc, L ladder, d modified, K linked, M monitor, S sim, R running, C compare
        bool enabled;
    };
    // Some pairs differ only in monitoring. Write is enabled for "DK" and greyed for "DKM", yet it
    // is enabled again for "DLKM". So monitor mode blocks writing a parameter document but not
    // writing a ladder.
    const Case cases[] = {
        {cmd::New, "", true},           {cmd::New, "DLKM", false},
        {cmd::Open, "DLKM", false},     {cmd::FirstRecent, "DLKM", false},
        {cmd::Link, "DLKM", true},      {cmd::Save, "DL", false},
        {cmd::Save, "DLd", true},       {cmd::SaveAs, "", false},
        {cmd::CompareInverterDefault, "D", false}, {cmd::CompareInverterDefault, "DK", true},
        {cmd::Write, "DK", true},       {cmd::Write, "DKM", false},
        {cmd::Write, "DLKM", true},     {cmd::Write, "DKC", false},
        {cmd::LadderClear, "DLK", true}, {cmd::LadderClear, "DLKM", false},
        {cmd::Replace, "DL", true},     {cmd::Replace, "DLSR", false},
        {cmd::InverterStatus, "DL", false}, {cmd::InverterStatus, "DLSR", true},
        {cmd::InverterStatus, "DLKM", true}, {cmd::AnalogTool, "DLKM", false},
        {cmd::AnalogTool, "DLSR", true}, {cmd::LadderToolbar, "DLS", false},
        {cmd::FirstLadderTool, "DL", true}, {cmd::LastLadderTool, "DLKM", false},
        {cmd::StationTitle, "D", true}, {cmd::StationTitle, "DC", false},
        {cmd::StationTitle, "DL", false}, {cmd::PasswordSet, "DK", true},
        {cmd::PasswordSet, "DKM", false}, {cmd::Read, "K", true}, {cmd::Read, "D", false},
        {cmd::Find, "D", true},         {cmd::Find, "", false},    {cmd::Undo, "DL", false},
    };
    // A fresh header for every case keeps the kind and modified flags of one case from reaching
    // the next.
    for (const Case& c : cases) {
        DocumentHeader h;
        EXPECT_EQ(CommandEnable(c.id, StateWith(c.state, h)).enabled, c.enabled)
            << "command " << c.id << " in state " << c.state;
    }
}

// Run and Stop act as a pair: for each state, Stop's check is expected to be the opposite of
// Run's.
TEST(CommandTable, RunAndStopCarryExactlyOneCheck) {
    struct Case {
        const char* state;
        bool runChecked;
    };
    // Linked: the drive's ladder decides; not linked: simulator mode decides.
    const Case cases[] = {{"DLK", false}, {"DLKU", true}, {"DLS", true}, {"DL", false}, {"DLU", false}};
    for (const Case& c : cases) {
        DocumentHeader h;
        const ShellState s = StateWith(c.state, h);
        EXPECT_EQ(CommandEnable(cmd::Run, s).checked, c.runChecked) << c.state;
        EXPECT_EQ(CommandEnable(cmd::Stop, s).checked, !c.runChecked) << c.state;
    }
}

using ShellTest = GuiTest;

TEST_F(ShellTest, FrameShowsMenusToolBarsAndStatusPanes) {
    MyFrame& frame = StartApp().Frame();
    // Pane texts at start-up, in index order from 0 to 5; the loop below checks each index against
    // this list.
    const std::vector<std::string> panes = {"None.xxx", "Ver: x.xx", "Ladder status: Stop",
                                            "No station linked", "Model: xxxxxx xx x", "Offline Edit"};
    for (int i = 0; i < int(panes.size()); ++i) EXPECT_EQ(frame.StatusText(i), panes[i]);
    EXPECT_EQ(frame.MenuItemText(cmd::New), "&New...\tCtrl+N");
    EXPECT_EQ(frame.MenuItemText(cmd::Exit), "E&xit");
    EXPECT_TRUE(frame.ToolBarVisible(frame.LadderBar()));
    // Command states are refreshed first, so the checks that follow read the enabled flags for the
    // start-up state.
    frame.RefreshCommands();
    EXPECT_TRUE(frame.StateOf(cmd::New).enabled);
    EXPECT_FALSE(frame.StateOf(cmd::Save).enabled);
    EXPECT_TRUE(frame.StateOf(cmd::Link).enabled);
    Grab(frame, "frame");
}

// The frame and the document window carry the program's icons, and the logo window is its picture
// and nothing more, with either font size.
TEST_F(ShellTest, IconsAndTheLogoPicture) {
    MyFrame& frame = StartApp().Frame();
#ifdef KELMORA_GUI_BACKEND_qt
    // The window icon can be read only through the Qt widget, so this check exists only with that
    // backend.
    EXPECT_FALSE(frame.Impl()->widget->windowIcon().isNull());
#endif
    for (const char* icon : {"ICON1", "ICON2", "ICON3"}) EXPECT_FALSE(gui::Picture(icon).IsNull()) << icon;
    const gui::Bitmap picture = gui::Picture("STARTLOGO");
    ASSERT_FALSE(picture.IsNull());
    // The logo must match the picture's width and height exactly for both font sizes.
    for (bool large : {false, true}) {
        SCOPED_TRACE(large);
        const std::unique_ptr<gui::Dialog> logo = MyApp::MakeLogo(&frame, large);
        EXPECT_EQ(logo->DialogSize().cx, picture.Width());
        EXPECT_EQ(logo->DialogSize().cy, picture.Height());
        Grab(*logo, large ? "logo_large_fonts" : "logo");
        // Each logo is destroyed before the next one is made, so only one exists at a time.
        logo->Destroy();
    }
}

TEST_F(ShellTest, KeysRouteToTheDocumentWindow) {
    MyFrame& frame = StartApp().Frame();
    MyEditClient& client = frame.Client();
    RecordingWindow doc;
    client.SetDocumentWindow(&doc);

    // Ctrl+X: X is an ordinary key for the document window, which reads Ctrl from the key.
    frame.PressKey(gui::vk::Control, {true, false});
    frame.PressKey('X', {true, false});
    EXPECT_TRUE(client.State().ctrlHeld);
    EXPECT_EQ(client.State().lastKey, 'X');
    frame.ReleaseKey('X', {true, false});
    frame.ReleaseKey(gui::vk::Control);
    EXPECT_FALSE(client.State().ctrlHeld);
    // Each key press sends one notification with code 8 and each release one with code 9. The two
    // presses and two releases above therefore give 8, 8, 9, 9.
    EXPECT_EQ(doc.codes, (std::vector<int>{8, 8, 9, 9}));
    // A key without Ctrl in its event is a plain key, whatever key-ups went missing before it.
    frame.PressKey(gui::vk::Control, {true, false});
    frame.PressKey('X');
    EXPECT_FALSE(client.State().ctrlHeld);

    // Ctrl+S with nothing modified does nothing at all.
    doc.codes.clear();
    // With a document open but unmodified, Ctrl+S must neither save nor notify the window, so the
    // expected code list is empty.
    client.State().documentOpen = true;
    TheDocument().header.modified = false;
    frame.PressKey('S', {true, false});
    EXPECT_EQ(doc.codes, (std::vector<int>{}));
    // The recording window is a local, so it is detached before it goes out of scope.
    client.SetDocumentWindow(nullptr);
}

TEST_F(ShellTest, TicksReachTheDocumentWindowAndBusySkipsTheOnlineCycle) {
    MyFrame& frame = StartApp().Frame();
    MyEditClient& client = frame.Client();
    RecordingWindow doc;
    client.SetDocumentWindow(&doc);
    client.StartOnlineTimer();
    EXPECT_TRUE(client.TimerRunning(kTimerOnline));
    // The first online tick adds code 2. The tick after it runs while busy and adds nothing.
    client.FireTimer(kTimerOnline);
    client.State().monitorMode = true;
    client.State().busy = true;
    client.FireTimer(kTimerOnline); // a modal step is running: the tick does nothing
    client.State().busy = false;
    client.State().monitorMode = false;
    // The second-timer and minute-timer ticks add codes 5 and 6, which gives the expected list 2,
    // 5, 6.
    client.StartSimulationClocks();
    client.FireTimer(kTimerSecond);
    client.FireTimer(kTimerMinute);
    client.StopSimulationClocks();
    // Stopping the simulation clocks must stop the second timer.
    EXPECT_FALSE(client.TimerRunning(kTimerSecond));
    EXPECT_EQ(doc.codes, (std::vector<int>{2, 5, 6}));
    client.SetDocumentWindow(nullptr);
}

TEST_F(ShellTest, ClosingAModifiedLadderWithADoubleUsedCoilStaysOpen) {
    MyFrame& frame = StartApp().Frame();
    MyEditClient& client = frame.Client();
    AppDocument& doc = TheDocument();
    doc.header.kind = DocumentKind::PlcLadder;
    ResetProgram(doc.program, doc.header);
    for (int line : {0, 1}) {
        doc.program.lines[line].bytes[LadderLine::kCoilType] = kCoilTypeNormal;
        doc.program.lines[line].bytes[LadderLine::kCoilKind] = 'T';
        doc.program.lines[line].bytes[LadderLine::kCoilNumber] = '1';
    }
    doc.header.modified = true;
    client.State().documentOpen = true;

    // Answers are queued in the order the prompts come: Yes to the save question, then Ok to the
    // double-use message. The save fails, so closing is refused.
    Answer(gui::Answer::Yes);
    Answer(gui::Answer::Ok);
    EXPECT_FALSE(client.CanClose());
    ASSERT_EQ(host().messages.size(), 2u);
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save File ?");
    EXPECT_EQ(host().messages[0].caption, "Message Box");
    EXPECT_NE(host().messages[1].text.find("Double Used !!"), std::string::npos);
    // Busy is expected to be clear again once the refused close returns.
    EXPECT_FALSE(client.State().busy);

    // Cancel refuses too; No lets the program close.
    Answer(gui::Answer::Cancel);
    EXPECT_FALSE(client.CanClose());
    Answer(gui::Answer::No);
    EXPECT_TRUE(client.CanClose());
    // Clearing the modified flag means nothing after this test finds the document still modified.
    doc.header.modified = false;
}

// F1 opens the user's guide the build put beside the program, in the browser; without the file,
// or when nothing opens it, the old message says so.
TEST_F(ShellTest, F1OpensTheGuideBesideTheProgramOrSaysItIsMissing) {
    MyFrame& frame = StartApp().Frame();
    const std::string installed = KELMORA_BIN_DIR;
    const std::string guide = installed + PathSeparator() + MyEditClient::kGuideFile;
    // There are three cases: the guide is found and the shell opens it; the guide is found but the
    // shell fails; or the folder has no guide. The last two must show the same missing-file
    // message.
    const struct {
        std::string folder;
        bool shellOpens;
        bool found;
    } cases[] = {{installed, true, true}, {installed, false, false}, {::testing::TempDir() + "no-guide-here", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + (c.shellOpens ? "" : ", the shell fails"));
        host().messages.clear();
        host().shellOpened.clear();
        host().shellSucceeds = c.shellOpens;
        frame.Client().SetGuideFolder(c.folder);
        // An Ok answer is queued only when the missing-file message is expected, so every queued
        // answer is used.
        if (!c.found) Answer(gui::Answer::Ok);
        frame.PressKey(gui::vk::F1);
        frame.ReleaseKey(gui::vk::F1);
        if (c.found) {
            EXPECT_TRUE(host().messages.empty());
            EXPECT_EQ(host().shellOpened, std::vector<std::string>{guide});
        } else {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, "Not Find Help File!!");
            EXPECT_EQ(host().messages[0].caption, "Message");
        }
    }
    // The guide covers what a first day needs.
    std::ifstream in(guide);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* part : {"Getting started with the emulated drives", "Linking to drives", "Reading and writing",
                             "The ladder editor and its keys", "Monitoring", "Making an input forcible (5-00 = 24)",
                             "<code>!</code> in red", "<code>*</code> after the setting", "<b>bold</b> setting",
                             "The command line", "The site file"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(ShellTest, ProgressWindowStepsOnlyOnItsOwnMessage) {
    MyFrame& frame = StartApp().Frame();
    // The dialog is built with a range of 10, so ten step messages should take it from 0 to 10.
    SPEEDDialog progress(&frame, "Read Ladder .....", 10);
    progress.Create();
    // These two sends use the wrong value in one argument each (5999 and 2), so neither may move
    // the position.
    gui::Window::Send(&progress, 1, 5999);
    gui::Window::Send(&progress, 2, 6000);
    EXPECT_EQ(progress.Position(), 0);
    // Nine sends step the dialog at once, but the posted tenth step waits in the queue. The
    // position is therefore 9 until Drain delivers it, and then it becomes 10.
    for (int i = 0; i < 9; ++i) gui::Window::Send(&progress, 1, 6000);
    gui::Window::Post(&progress, 1, 6000);
    EXPECT_EQ(progress.Position(), 9);
    Drain();
    EXPECT_EQ(progress.Position(), 10);
    Grab(progress, "progress");
    progress.Destroy();
}

TEST_F(ShellTest, AboutOpensTheMakersPageInTheBrowser) {
    MyFrame& frame = StartApp().Frame();
    // The handler runs when dialog 22 opens. Button 101 should open the maker's page, and Ok then
    // closes the dialog.
    OnDialog(22, [this](gui::Dialog& about) {
        EXPECT_EQ(about.CaptionText(), "About VELDRIX KELMORA");
        Grab(about, "about");
        about.Press(101);
        about.Press(gui::IdOk);
    });
    EXPECT_TRUE(frame.Click(cmd::About));
    ASSERT_EQ(host().shellOpened.size(), 1u);
    EXPECT_EQ(host().shellOpened[0].rfind("https://", 0), 0u);
}

// Ctrl+N/O/P/Q/R/T run their command even where the menu greys it; the command then tells why it
// cannot act, or does nothing when there is nothing to act on.
TEST_F(ShellTest, ShortcutsOfGreyedCommandsSayWhy) {
    MyFrame& frame = StartApp().Frame();
    MyEditClient& client = frame.Client();
    RecordingWindow doc;
    client.SetDocumentWindow(&doc);
    // These are the dialog ids of the two notices. A case with notice 0 expects no dialog at all.
    constexpr int kNotLinked = 9, kMustQuitMonitor = 13;
    struct Case {
        const char* name;
        int key, command;
        bool document, ladder, monitor;
        int notice; // the notice dialog shown, 0 = none
    };
    const Case cases[] = {
        {"run unlinked", 'R', cmd::Run, true, true, false, kNotLinked},
        {"stop unlinked", 'T', cmd::Stop, true, true, false, kNotLinked},
        {"run before any document", 'R', cmd::Run, false, false, false, kNotLinked},
        {"new while monitoring", 'N', cmd::New, true, true, true, kMustQuitMonitor},
        {"open while monitoring", 'O', cmd::Open, true, false, true, kMustQuitMonitor},
        {"print before any document", 'P', cmd::Print, false, false, false, 0},
        {"quit a parameter monitor", 'Q', cmd::Quit, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellState& s = client.State();
        s.documentOpen = c.document;
        s.monitorMode = c.monitor;
        // Every case runs unlinked, so the link-dependent commands stay greyed.
        s.linked = false;
        TheDocument().header.kind = c.ladder ? DocumentKind::PlcLadder : DocumentKind::InverterParameters;
        frame.RefreshCommands();
        // Checks first that the menu greys the command, so the key press below proves the shortcut
        // still reaches it.
        EXPECT_FALSE(frame.StateOf(c.command).enabled) << "the menu item is greyed";
        // The dialog record is cleared for each case, so the expected list holds only the dialogs
        // this key caused.
        host().dialogsRun.clear();
        // When a notice is expected, its dialog is answered with Ok so the key handler can return.
        if (c.notice) OnDialog(c.notice, [](gui::Dialog& d) { d.Press(gui::IdOk); });
        frame.PressKey(c.key, {true, false});
        frame.ReleaseKey(c.key, {true, false});
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(host().dialogsRun, c.notice ? std::vector<int>{c.notice} : std::vector<int>{});
        EXPECT_EQ(s.monitorMode, c.monitor) << "nothing ended the monitor";
        EXPECT_TRUE(host().messages.empty());
    }
    // The client's state is restored afterwards, because the cases changed the shared state.
    client.State().monitorMode = false;
    client.State().documentOpen = false;
    client.SetDocumentWindow(nullptr);
}

// Tool tips name the command and its key.
TEST_F(ShellTest, ToolBarButtonsShowTheirCommandAndKey) {
    MyFrame& frame = StartApp().Frame();
    EXPECT_EQ(frame.ToolTipOf(cmd::New), "New (Ctrl+N)");
    EXPECT_EQ(frame.ToolTipOf(cmd::Run), "Ladder Run ! (Ctrl+R)");
    EXPECT_EQ(frame.ToolTipOf(cmd::Symbol), "Symbol");
    EXPECT_EQ(frame.ToolTipOf(cmd::HelpContent), "Content (F1)");
    EXPECT_EQ(frame.ToolTipOf(cmd::FirstLadderTool), "Contact I (I, Shift+I normally closed)");
    // The ladder tool ids run on from FirstLadderTool, so the eleventh button, at offset 10, is
    // the vertical link.
    EXPECT_EQ(frame.ToolTipOf(cmd::FirstLadderTool + 10), "Vertical link (L)");
    EXPECT_EQ(frame.ToolTipOf(cmd::LastLadderTool), "Insert comment row (N)");
}
