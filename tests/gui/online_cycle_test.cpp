// The PC simulation run from the menu as a person does: start, scans on the fired 400 ms tick with
// inputs switched in the input tool, the clocks, quitting, and the commands that need a link.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/type_dialog.h"
#include "drive/drive_bus.h"
#include "drive/drive_server.h"
#include "drive/drive_station.h"
#include "gui/host.h"
#include "gui/keys.h"
#include "ladder/block_fields.h"
#include "link/register_map.h"
#include "link/register_packing.h"
#include "link/ui/link_dialogs.h"
#include "ladder/ui/my_edit_child.h"
#include "model/res_text.h"
#include "ops/monitor_decode.h"
#include "ops/online_state.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/online_cycle.h"
#include "ops/ui/transfer_dialogs.h"
#include "params/ui/comp_file_def.h"
#include "params/ui/comp_inv_def.h"
#include "params/ui/comp_two_file.h"
#include "ladder/ui/coil_out_edit.h"
#include "print/ui/preview_window.h"
#include "print/ui/print_commands.h"
#include "res/string_ids.h"
#include "support/gui_test.h"
#include "tools/ui/inv_status_list.h"
#include "tools/ui/sim_ana_in_dialog.h"
#include "tools/ui/sim_enc_in_dialog.h"
#include "tools/ui/sim_in_dialog.h"
#include "tools/ui/tool_windows.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Fixture for every test here. Each test starts from an empty AppDocument and a freshly started
// app, and keeps the app's frame. The helpers below reach the client, its shell state and the
// document's live arrays through that frame pointer.
class OnlineCycleTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The document is reset before StartApp, so the new frame sees no program, flags or live
        // values left by an earlier test.
        TheDocument() = AppDocument{};
        frame_ = &StartApp().Frame();
    }
    MyEditClient& Client() { return frame_->Client(); }
    ShellState& State() { return Client().State(); }
    // Live is the document's live status: the input, output, relay and block arrays that a
    // simulator scan or a monitor poll writes and that the tests read back.
    LiveStatus& Live() { return TheDocument().live; }

    // A new PLC ladder: I1 drives Q1, Q1 drives M1 one line below.
    void NewLadder() {
        // The template dialog is scripted before the New click, so it is answered when the command
        // opens it. Entry 1 of the kind combo is chosen, and the assert after the click checks
        // that this gives a ladder document.
        OnDialog(TypeDialog::kTemplate, [](gui::Dialog& d) {
            d.ComboSelect(TypeDialog::kKind, 1);
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::New));
        ASSERT_TRUE(State().IsLadder());
        LadderProgram& p = TheDocument().program;
        Line(p, 0, 'I', '1', 'Q', '1');
        Line(p, 1, 'Q', '1', 'M', '1');
        // Connectors are refreshed after both lines are written, and before any command reads the
        // program. Every test here that edits lines does the same.
        RefreshConnectors(p);
    }
    // Writes one whole ladder line. Cell 0 gets the contact, cells 1 and 2 get '-' placeholders,
    // and the coil is a normal coil. The characters are cast to the byte type the cells hold, so
    // ('I','1') is I1. The line index is not range-checked and must be a valid line of the
    // program.
    static void Line(LadderProgram& p, int line, char kind, char number, char coilKind, char coilNumber) {
        LadderLine& l = p.lines[static_cast<std::size_t>(line)];
        l.SetContact(0, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(number));
        l.SetContact(1, '-', '-');
        l.SetContact(2, '-', '-');
        l.SetCoil(kCoilTypeNormal, static_cast<std::uint8_t>(coilKind), static_cast<std::uint8_t>(coilNumber));
    }
    // Dereferences the document window without a check, so it needs a document to be open; every
    // caller runs after NewLadder.
    MyEditChild& Window() { return *Client().Docs().Window(); }
    // Fires the online timer by hand, so each call is exactly one scan or one poll. The tests
    // therefore control how many happen and where they fall.
    void Tick() { Client().FireTimer(kTimerOnline); }
    std::string LadderPane() { return frame_->StatusText(PaneLadder); }

    // Null until SetUp has started the app.
    MyFrame* frame_ = nullptr;
};

// The analog and encoder tools stand clear of the block info box's column, and a tool opens again
// where the user put it.
TEST_F(OnlineCycleTest, ToolWindowsHideNoInfoBoxAndKeepTheirPlace) {
    NewLadder();
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    const int x0 = Window().Geometry().x0;
    // The info box's column is taken as x0+476 to x0+597 in window coordinates. It is turned into
    // screen x so it can be compared with the tools' screen positions.
    const int boxLeft = Window().ScreenPoint({x0 + 476, 0}).x;
    const int boxRight = Window().ScreenPoint({x0 + 597, 0}).x;
    const std::pair<const char*, gui::Dialog*> tools[] = {{"analog", Window().Tools().AnalogTool()},
                                                          {"encoder", Window().Tools().EncoderTool()}};
    for (const auto& [name, tool] : tools) {
        SCOPED_TRACE(name);
        ASSERT_NE(tool, nullptr);
        // A tool passes when it lies wholly left or wholly right of the column. Edges that only
        // touch count as clear.
        const int left = tool->Position().x, right = left + tool->DialogSize().cx;
        EXPECT_TRUE(right <= boxLeft || left >= boxRight) << left << ".." << right << " over " << boxLeft << ".."
                                                          << boxRight;
        EXPECT_LE(right, gui::Screen().width);
    }
    // The analog tool is moved, and then the simulator is left and entered again. This checks that
    // the tool reopens at the position the user gave it, not at a recomputed one.
    Window().Tools().AnalogTool()->MoveTo(40, 300);
    ASSERT_TRUE(frame_->Click(cmd::Simulator)); // leaving closes the tools
    EXPECT_EQ(Window().Tools().AnalogTool(), nullptr);
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    ASSERT_NE(Window().Tools().AnalogTool(), nullptr);
    EXPECT_EQ(Window().Tools().AnalogTool()->Position().x, 40);
    EXPECT_EQ(Window().Tools().AnalogTool()->Position().y, 300);
}

TEST_F(OnlineCycleTest, SimulatorRunsTheProgramOnTheTickWithTheInputTool) {
    NewLadder();
    ASSERT_TRUE(frame_->Click(cmd::Simulator));

    // Starting the simulator sets three flags at once: simulator mode, simulation running and
    // ladder running. The monitor stays off.
    EXPECT_TRUE(State().simulatorMode);
    EXPECT_TRUE(State().simulationRunning);
    EXPECT_TRUE(State().ladderRunning);
    EXPECT_FALSE(State().monitorMode);
    EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusRun));
    EXPECT_TRUE(Client().TimerRunning(kTimerSecond));
    EXPECT_TRUE(Client().TimerRunning(kTimerMinute));
    // RefreshCommands runs before StateOf is read, so the checked marks reflect the new mode.
    frame_->RefreshCommands();
    EXPECT_TRUE(frame_->StateOf(cmd::Simulator).checked);
    EXPECT_TRUE(frame_->StateOf(cmd::Stop).checked == false && frame_->StateOf(cmd::Run).checked);

    // All three input tools open beside the ladder.
    EXPECT_TRUE(State().view.inputTool);
    EXPECT_TRUE(State().view.analogTool);
    EXPECT_TRUE(State().view.encoderTool);
    EXPECT_TRUE(State().view.inverterStatus);
    SimInDialog* tool = Window().Tools().InputTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetText(SimInDialog::kWhyGreyed), ""); // on the PC every input switches

    // A first tick with I1 still off leaves Q1 at 0. This gives a baseline before the input
    // changes.
    Tick();
    EXPECT_EQ(Live().outputStatus[1], 0);
    // Pressing the on box writes inputStatus[1] at once. No tick is needed for the input itself.
    tool->Press(SimInDialog::OnBox(0)); // I1 on
    EXPECT_EQ(Live().inputStatus[1], 1);
    // Q1 follows I1 in the same scan. M1 is fed by a Q1 contact one line below, so it lags by one
    // tick: after this tick Q1=1 and M1=0, and after the next one M1=1.
    Tick();
    EXPECT_EQ(Live().outputStatus[1], 1);
    EXPECT_EQ(Live().relayStatus[1], 0); // contacts read the previous scan
    Tick();
    EXPECT_EQ(Live().relayStatus[1], 1);
    // The tool shows what the scan wrote.
    EXPECT_TRUE(tool->IsChecked(SimInDialog::OnBox(7)));
    EXPECT_FALSE(tool->IsChecked(SimInDialog::OffBox(7)));

    tool->Press(SimInDialog::OffBox(0)); // I1 off
    Tick();
    EXPECT_EQ(Live().outputStatus[1], 0);

    // The clocks count only in the running simulation.
    Client().FireTimer(kTimerSecond);
    Client().FireTimer(kTimerSecond);
    Client().FireTimer(kTimerMinute);
    EXPECT_EQ(Window().Simulator().Clocks().seconds, 2);
    EXPECT_EQ(Window().Simulator().Clocks().minutes, 1);
    EXPECT_GE(Window().Simulator().Clocks().ticks, 4);
    Grab(*frame_, "simulator_running");
}

TEST_F(OnlineCycleTest, EditingIsRefusedWhileTheSimulationRuns) {
    NewLadder();
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    const LadderLine before = TheDocument().program.lines[5];
    Window().Editor().cursorRow = 5;
    Client().OnKeyDown('I');
    Client().OnKeyUp('I');
    EXPECT_EQ(TheDocument().program.lines[5].ContactKind(0), before.ContactKind(0));
    frame_->RefreshCommands();
    EXPECT_FALSE(frame_->StateOf(cmd::Replace).enabled);
    EXPECT_FALSE(frame_->StateOf(cmd::FirstLadderTool).enabled);
    // No message box is raised, so the refusal is silent apart from the disabled commands.
    EXPECT_TRUE(host().messages.empty());
}

TEST_F(OnlineCycleTest, SimulatorAgainAndQuitLeaveTheSimulation) {
    // The same sequence runs once for each way out: Simulator clicked again, and Quit.
    for (int leave : {cmd::Simulator, cmd::Quit}) {
        SCOPED_TRACE(leave);
        // The document stays open between passes, so NewLadder runs only when no document is open.
        if (!State().documentOpen) NewLadder();
        ASSERT_TRUE(frame_->Click(cmd::Simulator));
        SimInDialog* tool = Window().Tools().InputTool();
        ASSERT_NE(tool, nullptr);
        // I1 is switched on and Q1 is seen at 1 first. The clearing of the live state after
        // leaving is then visible.
        tool->Press(SimInDialog::OnBox(0));
        Tick();
        ASSERT_EQ(Live().outputStatus[1], 1);

        ASSERT_TRUE(frame_->Click(leave));
        EXPECT_FALSE(State().simulatorMode);
        EXPECT_FALSE(State().simulationRunning);
        EXPECT_FALSE(State().ladderRunning);
        EXPECT_FALSE(State().busy);
        EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusStop));
        EXPECT_FALSE(Client().TimerRunning(kTimerSecond));
        EXPECT_FALSE(Client().TimerRunning(kTimerMinute));
        // The online timer keeps running after leaving. The tick below still fires, and its not
        // scanning is what is checked.
        EXPECT_TRUE(Client().TimerRunning(kTimerOnline));
        EXPECT_FALSE(State().view.inputTool);
        EXPECT_FALSE(State().view.analogTool);
        EXPECT_FALSE(State().view.encoderTool);
        EXPECT_FALSE(State().view.inverterStatus);
        EXPECT_EQ(Window().Tools().InputTool(), nullptr);
        // The live states are cleared and the ticks no longer scan.
        EXPECT_EQ(Live().inputStatus[1], 0);
        EXPECT_EQ(Live().outputStatus[1], 0);
        // I1 is set by hand and then ticked. A scan would drive Q1 to 1, so Q1 staying 0 proves
        // the scans stopped. The input is reset afterwards so the next pass starts from 0.
        Live().inputStatus[1] = 1;
        Tick();
        EXPECT_EQ(Live().outputStatus[1], 0);
        Live().inputStatus[1] = 0;
        if (leave == cmd::Quit) {
            EXPECT_EQ(frame_->StatusText(PaneVersion), ResText(res::kStrVersionUnknown));
        }
    }
    // Quit with nothing running changes nothing.
    frame_->SetStatusText(PaneVersion, "x");
    ASSERT_TRUE(frame_->Click(cmd::Quit));
    EXPECT_EQ(frame_->StatusText(PaneVersion), "x");
}

TEST_F(OnlineCycleTest, ADoubleUsedBlockKeepsTheSimulatorOff) {
    NewLadder();
    LadderProgram& p = TheDocument().program;
    // T1 is used as a coil on two lines. This double use is what the simulator start must refuse.
    Line(p, 2, 'I', '2', 'T', '1');
    Line(p, 3, 'I', '3', 'T', '1');
    RefreshConnectors(p);
    // The OK answer is queued before the click, so the error box it opens is closed by it.
    Answer(gui::Answer::Ok);
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].caption, ResText(res::kStrErrorMessage));
    // The error text names T1, the block that is used twice.
    EXPECT_NE(host().messages[0].text.find("T1"), std::string::npos);
    EXPECT_FALSE(State().simulatorMode);
    EXPECT_FALSE(State().simulationRunning);
    EXPECT_FALSE(Client().TimerRunning(kTimerSecond));
    EXPECT_FALSE(State().view.inputTool);
}

TEST_F(OnlineCycleTest, ANewDocumentStopsTheSimulatorAfterTelling) {
    NewLadder();
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    // The OK for the auto-stop notice is queued before the second New. That New must first stop
    // the running simulator, beep once and show the notice.
    Answer(gui::Answer::Ok);
    const int beeps = host().beeps;
    NewLadder();
    EXPECT_EQ(host().beeps, beeps + 1);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, ResText(res::kStrSimulatorAutoStop));
    EXPECT_EQ(host().messages[0].caption, ResText(res::kStrMessage));
    EXPECT_FALSE(State().simulatorMode);
    EXPECT_FALSE(State().simulationRunning);
    EXPECT_FALSE(State().view.inputTool);
    EXPECT_FALSE(Client().TimerRunning(kTimerSecond));
    // Nothing to stop: no message.
    Client().Online().AutoStopSimulator();
    EXPECT_EQ(host().messages.size(), 1u);
}

TEST_F(OnlineCycleTest, DriveCommandsRefuseWithoutALink) {
    NewLadder();
    // Each of these user codes is sent straight to the client in the client family, with no link
    // set up.
    for (int code : {3, 6, 7, 9, 10}) {
        SCOPED_TRACE(code);
        // Dialog 9 is scripted for each code. The empty step list after the call shows that each
        // code opened it, together with exactly one beep, and left busy false.
        OnDialog(9, [](gui::Dialog& d) { d.Press(gui::IdOk); });
        const int beeps = host().beeps;
        Client().OnUser(code, kFamilyClient);
        EXPECT_EQ(host().beeps, beeps + 1);
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_FALSE(State().busy);
    }
    // Another family is not a request.
    Client().OnUser(3, kFamilyDocument);
    EXPECT_TRUE(host().dialogSteps.empty());
}

// Run, Stop and Ladder Clear on a drive of the emulated bus, through the real serial line.
class OnlineDriveTest : public OnlineCycleTest {
protected:
    // The emulated bus server starts first, with stations 1 and 4. Its device path is put in
    // KELMORA_COM1 before the base SetUp starts the app and the link is made, so the app's serial
    // port reaches the emulated line.
    void SetUp() override {
        DriveServerOptions o;
        o.tcp = kTestBusTcp;
        o.stations = {1, 4};
        server_ = std::make_unique<DriveServer>(o);
        std::string error;
        // A failed start stops the test here, with the server's error text in the report.
        ASSERT_TRUE(server_->Start(&error)) << error;
        SetEnv("KELMORA_COM1", server_->DevicePath());
        OnlineCycleTest::SetUp();
        NewLadder();
        // Messages raised while linking are cleared, so each test counts only its own.
        LinkStation1();
        host().messages.clear();
        // The drives' PLCs are on (1-00 = 3) unless a test says otherwise.
        for (int station : o.stations) SetParameter(station, {1, 0}, 3);
    }
    // Link, the Single field holding station 1.
    void LinkStation1() {
        // The link dialog is answered with Single checked and station 1. Without this, the link
        // command's dialog would have no answer.
        OnDialog(COMMDialog::kTemplate, [](gui::Dialog& d) {
            d.SetCheck(COMMDialog::kSingle, true);
            d.SetText(COMMDialog::kStationText, "1");
            d.Press(gui::IdOk);
        });
        // The link command goes straight to the drive operations, not through the frame. The
        // assert checks that the shell is linked afterwards.
        Client().Drive().OnCommand(cmd::Link);
        ASSERT_TRUE(State().linked);
    }
    // Writes the parameter's register on one station directly through the bus, the way a drive's
    // own keypad would set it, not through the app.
    void SetParameter(int station, ParameterCode code, std::uint16_t value) {
        server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Write(ParameterRegister(code), value); });
    }
    // The steps undo SetUp in reverse order: the app's port is closed, then the server stops, then
    // the variable is removed and the base teardown runs.
    void TearDown() override {
        Client().Drive().Comm().ClosePort();
        server_->Stop();
        UnsetEnv("KELMORA_COM1");
        OnlineCycleTest::TearDown();
    }
    // Reads one register through the bus. The Read result is ignored, so a failed read shows as 0.
    std::uint16_t DriveRegister(int station, int reg) {
        std::uint16_t value = 0;
        server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Read(reg, value); });
        return value;
    }
    // The station dialog of Run and Stop, answered with a station or cancelled (0).
    void ChooseStation(int station, const char* caption) {
        OnDialog(StationSelectDialog::kTemplate, [=](gui::Dialog& d) {
            EXPECT_EQ(d.CaptionText(), caption);
            // Station 0 means cancel. The dialog is closed with Cancel and no station is chosen.
            if (!station) {
                d.Press(gui::IdCancel);
                return;
            }
            d.ComboSelect(StationSelectDialog::kStation, station - 1);
            d.Press(gui::IdOk);
        });
    }

    std::unique_ptr<DriveServer> server_;
};

TEST_F(OnlineDriveTest, RunAndStopAskForTheStationAndSetTheDrive) {
    ChooseStation(4, "Select Station (RUN)");
    ASSERT_TRUE(frame_->Click(cmd::Run));
    EXPECT_TRUE(host().dialogSteps.empty());
    // Only the chosen station's run-state register changes. Station 1, the linked station, stays
    // 0.
    EXPECT_EQ(DriveRegister(4, kRegRunState), 1);
    EXPECT_EQ(DriveRegister(1, kRegRunState), 0);
    EXPECT_EQ(Client().Drive().CurrentStation(), 4);
    // The station pane now names the station chosen in the dialog, 004, not the linked station 1.
    EXPECT_EQ(frame_->StatusText(PaneStation), "Linking   004");
    EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusRun));
    EXPECT_TRUE(State().ladderRunning);
    EXPECT_FALSE(State().simulationRunning); // only the monitor follows the drive's run state
    EXPECT_FALSE(State().busy);
    frame_->RefreshCommands();
    EXPECT_TRUE(frame_->StateOf(cmd::Run).checked);

    ChooseStation(4, "Select Station (STOP)");
    ASSERT_TRUE(frame_->Click(cmd::Stop));
    EXPECT_EQ(DriveRegister(4, kRegRunState), 0);
    EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusStop));
    EXPECT_FALSE(State().ladderRunning);

    // Cancel in the station dialog sends nothing.
    const int handled = server_->RequestsHandled();
    ChooseStation(0, "Select Station (RUN)");
    // Code 9 is sent directly, and the dialog scripted just above expects the RUN caption.
    Client().OnUser(9, kFamilyClient);
    EXPECT_EQ(server_->RequestsHandled(), handled);
    EXPECT_EQ(DriveRegister(4, kRegRunState), 0);
    EXPECT_TRUE(host().messages.empty());
}

// Run on a drive whose PLC is off says so in a message and leaves the ladder status as it was.
TEST_F(OnlineDriveTest, RunOnADriveWithItsPlcOffSaysWhy) {
    // Parameter 1-00 of station 4 is set to 1, so that station's PLC is off while station 1 keeps
    // 3.
    SetParameter(4, {1, 0}, 1);
    ChooseStation(4, "Select Station (RUN)");
    Answer(gui::Answer::Ok);
    ASSERT_TRUE(frame_->Click(cmd::Run));
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text,
              "Station 004 cannot run its ladder: the drive's PLC is disabled (parameter 1-00 is 1, not 3).\n"
              "Set parameter 1-00 (Run Command Source Selection) to 3 to enable the PLC ladder.");
    // The run state was not written and the shell did not mark the ladder as running.
    EXPECT_EQ(DriveRegister(4, kRegRunState), 0);
    EXPECT_FALSE(State().ladderRunning);
    EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusStop));
    frame_->RefreshCommands();
    EXPECT_FALSE(frame_->StateOf(cmd::Run).checked);
}

TEST_F(OnlineDriveTest, FailuresShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;
        FaultKind kind;
        // A nonzero dialog is a scripted notice closed with OK; 0 means a message box answered OK
        // instead.
        int dialog;           // notice shown, 0: the exception message box
    };
    const Case cases[] = {
        {"silent drive", FaultKind::NoReply, 5},
        {"bad checksum", FaultKind::WrongLrc, 6},
        {"exception", FaultKind::Exception, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared at the start of each pass, so only this case's fault is active.
        server_->ClearFaults();
        FaultRule fault;
        fault.kind = c.kind;
        // The fault is bound to the run-state register. For the exception case, kExceptionAddress
        // is the exception value used.
        fault.reg = kRegRunState;
        fault.value = kExceptionAddress;
        server_->AddFault(fault);
        host().messages.clear();
        ChooseStation(1, "Select Station (RUN)");
        if (c.dialog)
            OnDialog(c.dialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
        else
            Answer(gui::Answer::Ok);
        ASSERT_TRUE(frame_->Click(cmd::Run));
        EXPECT_TRUE(host().dialogSteps.empty());
        // A notice case leaves no message box; the exception case leaves exactly one, captioned
        // Error.
        EXPECT_EQ(host().messages.size(), c.dialog ? 0u : 1u);
        if (!c.dialog) {
            EXPECT_EQ(host().messages[0].caption, "Error");
        }
        EXPECT_FALSE(State().ladderRunning);
        EXPECT_FALSE(State().busy);
        // In every case the shell and the online state end with no busy flag left set.
        EXPECT_FALSE(TheOnlineState().monitorDialogBusy);
    }
    server_->ClearFaults();
}

TEST_F(OnlineDriveTest, LadderClearReachesTheCurrentStation) {
    server_->WithBus([](DriveBus& bus) {
        // Both stations get a nonzero ladder-blocks word. Clearing one of them then shows which
        // station the command reached.
        bus.Station(1)->Write(kRegLadderBlocks, 0x4931);
        bus.Station(4)->Write(kRegLadderBlocks, 0x4931);
    });
    ASSERT_NE(DriveRegister(1, kRegLadderBlocks), 0);
    // Asked first, naming the station, with No as the answer Enter gives; No clears nothing.
    Answer(gui::Answer::No);
    ASSERT_TRUE(frame_->Click(cmd::LadderClear));
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text,
              "Ladder Clear erases the ladder program in the drive of Station_001.\nYES ? or NO ?");
    EXPECT_EQ(host().messages[0].caption, "Message");
    EXPECT_EQ(host().messages[0].defaultAnswer, gui::Answer::No);
    // After No, station 1's ladder blocks are still nonzero.
    EXPECT_NE(DriveRegister(1, kRegLadderBlocks), 0);

    // After Yes, only station 1, the linked current station, is cleared. Station 4 keeps its word.
    // The message count of 2 is the two questions, one per click.
    Answer(gui::Answer::Yes);
    ASSERT_TRUE(frame_->Click(cmd::LadderClear));
    EXPECT_EQ(DriveRegister(1, kRegLadderBlocks), 0);
    EXPECT_NE(DriveRegister(4, kRegLadderBlocks), 0);
    EXPECT_EQ(host().messages.size(), 2u);
    EXPECT_FALSE(State().busy);
}

TEST_F(OnlineDriveTest, OnlineEditWritesOneParameterAndKeepsItOnlyWhenTheDriveDid) {
    // Parameters are written to the drive one at a time only in the online edit mode.
    State().editMode = EditMode::OnlineEdit;
    AppDocument& doc = TheDocument();
    // upper is the register of parameter 3-00. It is given 5000 on the drive, and 0-00 is given 1.
    const int upper = ParameterRegister({3, 0});
    server_->WithBus([&](DriveBus& bus) {
        bus.Station(1)->Write(upper, 5000);
        bus.Station(1)->Write(ParameterRegister({0, 0}), 1);
    });
    doc.header.modified = false;

    // 0-00 = 0: read 3-00, write 0-00, write 3-00 back.
    int handled = server_->RequestsHandled();
    // Dialog 55 is scripted and closed with OK. The empty step list afterwards shows the write
    // opened it.
    OnDialog(55, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    Client().Online().WriteParameter(0, 0, 0);
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(server_->RequestsHandled() - handled, 3);
    EXPECT_EQ(DriveRegister(1, ParameterRegister({0, 0})), 0);
    EXPECT_EQ(DriveRegister(1, upper), 5000);
    // The document's row follows the drive only after the write succeeded, and the document is
    // marked modified.
    EXPECT_EQ(doc.params.set.Row({0, 0}).setting, 0);
    EXPECT_TRUE(doc.header.modified);

    // 15-06 = 1111 asks; Yes sets the 60 Hz defaults and shows 15-06 as 0 again.
    doc.header.modified = false;
    // The 50 Hz flag starts true, so the switch to the 60 Hz defaults after Yes is visible.
    doc.header.Use50HzDefaults = true;
    Answer(gui::Answer::Yes);
    OnDialog(55, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    // 1111 for 15-06 first asks through a message captioned Write Message. Yes clears the 50 Hz
    // flag and leaves the row at 0. The document is still not marked modified.
    Client().Online().WriteParameter(15, 6, 1111);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].caption, "Write Message");
    EXPECT_FALSE(doc.header.Use50HzDefaults);
    EXPECT_EQ(doc.params.set.Row({15, 6}).setting, 0);
    EXPECT_FALSE(doc.header.modified);

    // No writes nothing; 15-06 = 0 is never sent; a silent drive leaves the document as it was.
    handled = server_->RequestsHandled();
    Answer(gui::Answer::No);
    Client().Online().WriteParameter(15, 6, 1112);
    Client().Online().WriteParameter(15, 6, 0);
    EXPECT_EQ(server_->RequestsHandled(), handled);
    // With the drive silent, dialog 5, the time-out notice, is closed with OK.
    FaultRule silent;
    silent.kind = FaultKind::NoReply;
    server_->AddFault(silent);
    OnDialog(5, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    const std::int32_t before = doc.params.set.Row({3, 1}).setting;
    // The attempted value is 100 above the current 3-01 setting. After the time-out the row keeps
    // its old value and the document stays unmodified.
    Client().Online().WriteParameter(3, 1, before + 100);
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(doc.params.set.Row({3, 1}).setting, before);
    EXPECT_FALSE(doc.header.modified);
    EXPECT_FALSE(State().busy);
    server_->ClearFaults();
}

// Starts the ladder monitor on station 1 with its run command source set to source.
class LadderMonitorTest : public OnlineDriveTest {
protected:
    // Writes one register of station 1, the linked station, through the bus.
    void SetDrive(int reg, std::uint16_t value) {
        server_->WithBus([&](DriveBus& bus) { bus.Station(1)->Write(reg, value); });
    }
    // Sets parameter 1-00 to source, then clicks Monitor with the monitor's select dialog answered
    // OK.
    void StartMonitor(int source) {
        SetDrive(ParameterRegister({1, 0}), static_cast<std::uint16_t>(source));
        OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
        // A source ending in 3 has the PLC enabled, and the app then asks whether to read the
        // program; the answer queued is No. For any other source, dialog 1 is closed with OK. The
        // step list must be empty after the click, so each scripted answer was used.
        if (source % 10 == 3)
            Answer(gui::Answer::No);
        else
            OnDialog(1, [](gui::Dialog& d) { d.Press(gui::IdOk); });
        ASSERT_TRUE(frame_->Click(cmd::Monitor));
        EXPECT_TRUE(host().dialogSteps.empty());
    }
};

TEST_F(LadderMonitorTest, ADriveWithoutItsPlcRefusesTheMonitor) {
    // Source 2 does not end in 3, so the drive's PLC is off and the monitor never starts.
    StartMonitor(2);
    EXPECT_FALSE(State().monitorMode);
    EXPECT_FALSE(State().view.inputTool);
    // The notice keeps its words; the status bar says what enables the PLC.
    EXPECT_EQ(frame_->StatusText(PaneLine),
              "Set parameter 1-00 (Run Command Source Selection) to 3 to enable the PLC ladder.");
}

TEST_F(LadderMonitorTest, MonitorPollsTheDriveAndForcesWhatTheToolChanged) {
    // Parameter 5-02 is given 24, which hands input I3 to the PLC. The other inputs keep their
    // values.
    SetDrive(ParameterRegister({5, 2}), 24); // I3 belongs to the PLC
    StartMonitor(3);
    // The single message is the read-program question answered No.
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, ResText(res::kStrReadProgramQuestion));
    EXPECT_TRUE(State().monitorMode);
    EXPECT_FALSE(State().simulatorMode);
    EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusStop));
    EXPECT_TRUE(State().view.inputTool);
    EXPECT_TRUE(State().view.inverterStatus);
    EXPECT_FALSE(State().view.analogTool);
    EXPECT_FALSE(State().view.encoderTool);
    SimInDialog* tool = Window().Tools().InputTool();
    ASSERT_NE(tool, nullptr);
    // Only the box of an input the PLC owns is enabled: 103 is, and 101 is not.
    EXPECT_TRUE(tool->IsEnabled(103));
    EXPECT_FALSE(tool->IsEnabled(101));
    // The greyed inputs say why, in the tool itself.
    EXPECT_EQ(tool->GetText(SimInDialog::kWhyGreyed),
              "Greyed inputs: inputs can be forced when 5-00 is 24 (5-00..5-06 for I1..I7).");

    // A closed tool forces nothing; marks made meanwhile are dropped.
    tool->Press(103);
    tool->Press(134);
    EXPECT_TRUE(TheOnlineState().inputChanged[3]);
    EXPECT_TRUE(TheOnlineState().relayChanged[10]);
    tool->Press(101); // not the PLC's: nothing happens
    EXPECT_FALSE(TheOnlineState().inputChanged[1]);
    // The tick sends the marked changes to the drive and clears every mark. The next poll then
    // reports I3 and relay 10 as on, while I1 stays 0.
    Tick();
    EXPECT_FALSE(TheOnlineState().AnyInputChanged());
    EXPECT_FALSE(TheOnlineState().AnyRelayChanged());
    // The drive took I3 and MA and reports them back.
    EXPECT_EQ(Live().inputStatus[3], 1);
    EXPECT_EQ(Live().relayStatus[10], 1);
    EXPECT_EQ(Live().inputStatus[1], 0);
    EXPECT_TRUE(tool->IsChecked(103));
    EXPECT_TRUE(host().messages.size() == 1u);

    // The drive's run state follows on the next tick.
    SetDrive(kRegRunState, 1);
    Tick();
    EXPECT_TRUE(State().ladderRunning);
    EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusRun));

    // A silent drive: Continue keeps the monitor for the next tick.
    FaultRule silent;
    silent.kind = FaultKind::NoReply;
    server_->AddFault(silent);
    // Dialog 11 is the monitor's question after a failed poll. Closing it with OK continues, so
    // the monitor stays on and busy is cleared.
    OnDialog(11, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_TRUE(State().monitorMode);
    EXPECT_FALSE(State().busy);
    // Stopping the monitor needs the drive: time-out and the monitor stays.
    OnDialog(5, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    EXPECT_TRUE(State().monitorMode);
    // Abort unlinks and ends the monitor.
    OnDialog(11, [](gui::Dialog& d) { d.Press(3); });
    Tick();
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_FALSE(State().linked);
    EXPECT_FALSE(State().monitorMode);
    EXPECT_FALSE(State().view.inputTool);
    EXPECT_FALSE(State().view.inverterStatus);
    server_->ClearFaults();
}

TEST_F(LadderMonitorTest, RunAndStopWhileMonitoringUseTheCurrentStation) {
    StartMonitor(3);
    ASSERT_TRUE(State().monitorMode);
    // While monitoring, Run and Stop go to the current station. A station dialog would find no
    // scripted answer.
    ASSERT_TRUE(frame_->Click(cmd::Run)); // no station dialog scripted: none may open
    EXPECT_EQ(DriveRegister(1, kRegRunState), 1);
    // Unlike Run without the monitor, here the simulation flag follows the drive's run state as
    // well.
    EXPECT_TRUE(State().simulationRunning);
    EXPECT_TRUE(State().ladderRunning);
    ASSERT_TRUE(frame_->Click(cmd::Stop));
    EXPECT_EQ(DriveRegister(1, kRegRunState), 0);
    EXPECT_FALSE(State().simulationRunning);
    EXPECT_EQ(LadderPane(), ResText(res::kStrLadderStatusStop));
}

TEST_F(LadderMonitorTest, ThePrintPreviewNeitherHoldsUpTheMonitorNorOutlivesARead) {
    StartMonitor(3);
    ASSERT_TRUE(State().monitorMode);
    // The preview is opened over a running monitor. Busy must stay false so that the ticks keep
    // polling.
    ASSERT_TRUE(frame_->Click(cmd::PrintPreview));
    MyEditChild3* preview = Client().Printing().Preview();
    ASSERT_NE(preview, nullptr);
    // The tool windows make room for it; the tick goes on polling the drive.
    EXPECT_FALSE(State().view.inputTool);
    EXPECT_FALSE(State().view.inverterStatus);
    EXPECT_FALSE(State().busy);
    // A run state of 1 set on the drive is picked up by a tick while the preview has the focus.
    SetDrive(kRegRunState, 1);
    Tick();
    EXPECT_TRUE(State().ladderRunning);
    // Hidden behind the ladder, the same.
    Window().Activate();
    SetDrive(kRegRunState, 0);
    Tick();
    EXPECT_FALSE(State().ladderRunning);
    ASSERT_TRUE(frame_->Click(cmd::Run));
    EXPECT_EQ(DriveRegister(1, kRegRunState), 1);

    // A read replaces the ladder: the preview goes and the monitor's tools come back.
    ASSERT_TRUE(frame_->Click(cmd::Read));
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(Client().Printing().Preview(), nullptr);
    EXPECT_FALSE(State().previewOpen);
    EXPECT_TRUE(State().view.inputTool);
    EXPECT_TRUE(State().view.inverterStatus);
    EXPECT_FALSE(State().busy);
}

TEST_F(LadderMonitorTest, MonitorAgainStopsItAndQuitNeedsNoDrive) {
    for (int leave : {cmd::Monitor, cmd::Quit}) {
        SCOPED_TRACE(leave);
        host().messages.clear();
        // The drive runs its ladder before each start, so the run marks after leaving can be
        // checked.
        SetDrive(kRegRunState, 1);
        StartMonitor(3);
        ASSERT_TRUE(State().monitorMode);
        // For Quit the drive is made silent, so a Quit that needed the drive would fail.
        if (leave == cmd::Quit) {
            FaultRule silent;
            silent.kind = FaultKind::NoReply;
            server_->AddFault(silent);
        }
        const int handled = server_->RequestsHandled();
        ASSERT_TRUE(frame_->Click(leave));
        EXPECT_FALSE(State().monitorMode);
        EXPECT_FALSE(State().view.inputTool);
        EXPECT_FALSE(State().view.inverterStatus);
        EXPECT_TRUE(State().linked);
        // More requests than before only when Monitor was clicked again. Quit sends none.
        EXPECT_EQ(server_->RequestsHandled() > handled, leave == cmd::Monitor);
        // Stopping reads the version again; quitting asks nothing, so it claims none.
        EXPECT_EQ(frame_->StatusText(PaneVersion) == "Ver: x.xx", leave == cmd::Quit);
        // Leaving the monitor stops nothing: the drive's ladder still runs.
        EXPECT_EQ(LadderPane(), "Ladder status: Run");
        // CommandEnable is asked directly, so no RefreshCommands is needed. Run stays checked
        // because the drive still runs.
        EXPECT_TRUE(CommandEnable(cmd::Run, State()).checked);
        EXPECT_FALSE(CommandEnable(cmd::Stop, State()).checked);
        server_->ClearFaults();
    }
}

TEST_F(LadderMonitorTest, TheRunStatesLastHexDigitSaysWhetherTheLadderRuns) {
    StartMonitor(3);
    ASSERT_TRUE(State().monitorMode);
    // Words 0x0001, 0x0011 (17), 0x0021 (33), 0x0010 (16), 0x0000: the last decimal digit would
    // call the two middle ones stopped and nothing else in them running.
    const struct {
        std::uint16_t high;
        bool running;
    } cases[] = {{0x0000, true}, {0x0010, true}, {0x0020, true}, {0x0010, false}, {0x0000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.high + (c.running ? 1 : 0));
        // The station is given the high digits first, and then the run-state register is written
        // with 0 or 1.
        server_->WithBus([&](DriveBus& bus) { bus.Station(1)->SetRunStateHighDigits(c.high); });
        SetDrive(kRegRunState, c.running ? 1 : 0);
        Tick();
        EXPECT_EQ(LadderPane(), ResText(c.running ? res::kStrLadderStatusRun : res::kStrLadderStatusStop));
    }
}

// Whichever way the monitor ends, the simulator after it shows none of the drive's state.
TEST_F(LadderMonitorTest, TheDrivesStateEndsWithTheMonitor) {
    enum Leave { Quit, Unlink, Abort };
    for (Leave leave : {Quit, Unlink, Abort}) {
        SCOPED_TRACE(leave);
        // Unlink and Abort end the link, so later passes link station 1 again before the monitor
        // starts.
        if (!State().linked) LinkStation1();
        // The station is given a nonzero fault, and the drive is running, so the status view has a
        // tripped state to show.
        server_->WithBus([](DriveBus& bus) { bus.Station(1)->SetFault(7); });
        SetDrive(kRegRunState, 1);
        StartMonitor(3);
        Tick();
        INVStatusList* view = Window().Tools().StatusView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetText(INVStatusList::kRun), "TRIPPED");
        if (leave == Quit) Grab(*view, "inverter_status_tripped_drive_monitored");
        // The bus field is not 0 while monitoring, so its later reset to 0 is a real change.
        ASSERT_NE(view->GetText(INVStatusList::kBus), "0");
        switch (leave) {
        case Quit: ASSERT_TRUE(frame_->Click(cmd::Quit)); break;
        case Unlink:
            OnDialog(COMMDialog::kTemplate, [](gui::Dialog& d) { d.Press(COMMDialog::kUnlink); });
            ASSERT_TRUE(frame_->Click(cmd::Link));
            break;
        case Abort: {
            FaultRule silent;
            silent.kind = FaultKind::NoReply;
            server_->AddFault(silent);
            // As in the monitor test, the drive is made silent and button 3 aborts dialog 11 on
            // the tick.
            OnDialog(11, [](gui::Dialog& d) { d.Press(3); });
            Tick();
            server_->ClearFaults();
            break;
        }
        }
        ASSERT_FALSE(State().monitorMode);
        ASSERT_TRUE(frame_->Click(cmd::Simulator));
        view = Window().Tools().StatusView();
        ASSERT_NE(view, nullptr);
        using V = INVStatusList;
        // After any of the three exits, the simulator's status view shows zeroed values: run STOP,
        // no fault, bus 0, voltage 000.0 and set frequency 000.00. Nothing of the tripped drive
        // carries over.
        for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{
                 {V::kRun, "STOP"}, {V::kFault, ""}, {V::kBus, "0"}, {V::kVoltage, "000.0"}, {V::kSetFrequency, "000.00"}})
            EXPECT_EQ(view->GetText(id), text) << id;
        EXPECT_FALSE(view->IsAlert(V::kRun));
        if (leave == Abort) {
            Grab(*frame_, "simulator_after_tripped_drive");
            Grab(*view, "inverter_status_in_simulator_after_tripped_drive");
        }
        // The simulator is left and the station's fault cleared, so the next pass starts as the
        // first did.
        ASSERT_TRUE(frame_->Click(cmd::Simulator));
        server_->WithBus([](DriveBus& bus) { bus.Station(1)->SetFault(0); });
        host().messages.clear();
    }
}

TEST_F(LadderMonitorTest, AChangedBlockIsWrittenWithItsValueWordsOnly) {
    StartMonitor(3);
    ASSERT_TRUE(State().monitorMode);
    AppDocument& doc = TheDocument();
    TimerRecord timer;
    // A copy of timer 2's record bytes gets new presets, and is then stored back into the
    // document's timer 2.
    timer.bytes = doc.program.blocks.Record(FunctionBlockKind::Timer, 2).bytes;
    timer.SetPreset1(1234);
    timer.SetPreset2(42);
    doc.program.blocks.Record(FunctionBlockKind::Timer, 2).bytes = timer.bytes;
    // PackFunctionBlock gives the words the drive should receive. Only words 1 and 2 are compared
    // below.
    const FunctionBlockWords words = PackFunctionBlock(FunctionBlockKind::Timer, timer, 0);
    const int base = FunctionBlockRegister(FunctionBlockKind::Timer, 2);
    // The block's first register is given a marker. Its surviving the write shows that the write
    // skipped it.
    SetDrive(base, 0x7777);
    doc.header.modified = false;

    // The noted pair names the block just changed, here timer 2. Client user code 4 then writes
    // the noted block while monitoring.
    NotedBlockWrite() = {1, 2};
    Client().OnUser(4, kFamilyClient);
    EXPECT_EQ(DriveRegister(1, base + 1), words.words[1]);
    EXPECT_EQ(DriveRegister(1, base + 2), words.words[2]);
    EXPECT_EQ(DriveRegister(1, base), 0x7777); // not a value word: left alone
    EXPECT_TRUE(doc.header.modified);
    // A successful write clears the note and marks the document modified.
    EXPECT_FALSE(NotedBlockWrite().Noted());
    EXPECT_FALSE(State().busy);

    // Without a reply: the monitor's question, and the document stays unmodified.
    doc.header.modified = false;
    FaultRule silent;
    silent.kind = FaultKind::NoReply;
    server_->AddFault(silent);
    // With the drive silent, the monitor's question dialog 11 is closed with OK. The document is
    // not marked modified and the monitor stays on.
    OnDialog(11, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    NotedBlockWrite() = {2, 1};
    Client().OnUser(4, kFamilyClient);
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_FALSE(doc.header.modified);
    EXPECT_TRUE(State().monitorMode);
    server_->ClearFaults();

    // Nothing noted, or not monitoring: nothing is sent.
    const int handled = server_->RequestsHandled();
    Client().OnUser(4, kFamilyClient);
    ASSERT_TRUE(frame_->Click(cmd::Quit));
    NotedBlockWrite() = {1, 2};
    Client().OnUser(4, kFamilyClient);
    EXPECT_EQ(server_->RequestsHandled(), handled);
    // The note is cleared by hand, because no write consumed it.
    NotedBlockWrite().Clear();
}

TEST_F(LadderMonitorTest, AComparatorInHzIsNotWrittenWhileTheDrivesUpperLimitIsZero) {
    StartMonitor(3);
    ASSERT_TRUE(State().monitorMode);
    AnalogCompareRecord& g = TheDocument().program.blocks.AnalogCompare(2);
    // G2 gets limits in the Freq unit with an upper limit of 5000. The drive's frequency-limit
    // register is made 0, so those limits cannot be converted.
    g.SetModeAndSource(1, 3);
    g.SetUnit(static_cast<int>(AnalogUnit::Freq));
    g.SetUpperLimit(5000);
    SetDrive(kRegFrequencyLimits, 0);
    const int base = FunctionBlockRegister(FunctionBlockKind::AnalogCompare, 2);
    // A marker in G2's register shows that the skipped write left the drive untouched.
    SetDrive(base + 1, 0x1234);
    host().messages.clear();
    Answer(gui::Answer::Ok);
    NotedBlockWrite() = {4, 2};
    Client().OnUser(4, kFamilyClient);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].caption, "Write Message");
    // rfind from position 0 equal to 0 checks that the message starts with this text; the rest of
    // the text is not fixed.
    EXPECT_EQ(host().messages[0].text.rfind("G2 was not written: its limits are in Hz, and the drive's upper "
                                            "frequency limit (parameter 3-00) reads 0",
                                            0),
              0u)
        << host().messages[0].text;
    EXPECT_EQ(DriveRegister(1, base + 1), 0x1234);
    EXPECT_FALSE(State().busy);
}

TEST_F(LadderMonitorTest, TheShownBlockShowsTheDrivesCountAndARetainingCounterKeepsIt) {
    LadderProgram& p = TheDocument().program;
    Line(p, 2, 'I', '1', 'C', '1');
    Line(p, 3, 'I', '2', 'T', '1');
    RefreshConnectors(p);
    p.blocks.Counter(1).SetMode(3);  // keeps its value through a power down
    p.blocks.Counter(1).SetPreset(9);
    p.blocks.Counter(1).SetDirectionInput({'I', '6'});  // off: counts up
    p.blocks.Counter(1).SetResetInput({'I', '7'});
    TimerRecord& t1 = p.blocks.Timer(1);
    t1.SetMode(2);  // holds its count when its coil goes off
    t1.SetTimeBases(2, kTimeBase100ms, kTimeBase100ms);
    t1.SetPreset1(9999);
    t1.SetResetInput({'I', '7'});
    OnDialog(WriteDialog::kTemplate, [](gui::Dialog& d) {
        d.SetText(WriteDialog::kStationText, "1");
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Write));
    ASSERT_TRUE(host().messages.empty());
    SetDrive(kRegRunState, 1);
    // The drive's PLC sees three edges on I1 and five scans of I2.
    const auto scans = [&](int edges, int timed) {
        server_->WithBus([&](DriveBus& bus) {
            DriveStation& d = *bus.Station(1);
            for (int k = 0; k < edges; ++k)
                for (std::uint16_t in : {0x0000, 0x0100}) {
                    d.Write(kRegForceInputs, in);
                    d.LadderTick();
                }
            for (int k = 0; k < timed; ++k) {
                d.Write(kRegForceInputs, 0x0200);
                d.LadderTick();
            }
            d.Write(kRegForceInputs, 0);
            d.LadderTick();
        });
    };
    // The drive counts before the monitor starts, so the monitor has to read the counts from the
    // drive.
    scans(3, 5);
    StartMonitor(3);
    ASSERT_TRUE(State().monitorMode);

    // The info box of the block under the cursor shows the drive's count, in the live colour.
    const auto drawn = [&](const std::string& text) -> const gui::Host::DrawnText* {
        for (const auto& d : host().texts)
            if (d.text == text) return &d;
        return nullptr;
    };
    host().recordTexts = true;
    Window().Editor().GoTo({2, 6});
    // The tick polls the drive. The recorded texts are then cleared, so what the Grab repaints is
    // the only thing searched.
    Tick();
    host().texts.clear();
    Grab(Window(), "monitor_counter_info");
    // 0003 is the three I1 edges counted by the drive, drawn in the live magenta.
    ASSERT_NE(drawn("0003"), nullptr);
    EXPECT_EQ(drawn("0003")->color, gui::Color::Rgb(255, 0, 255));
    Window().Editor().GoTo({3, 6});
    Tick();
    host().texts.clear();
    Grab(Window(), "monitor_timer_info");
    EXPECT_NE(drawn("001.6"), nullptr);  // 16 tenths: four scans of 0.4 s after the first
    host().recordTexts = false;

    // The coil dialog follows the drive while it is open.
    Window().Editor().GoTo({2, 6});
    // Inside the coil dialog, one more edge runs on the drive, a tick polls it, and the dialog's
    // own value timer fires. The shown count must become 0004.
    OnDialog(31, [&](gui::Dialog& d) {
        scans(1, 0);
        Tick();
        d.FireTimer(kTimerCoilValues);
        EXPECT_EQ(d.GetText(102), "0004");
        d.Press(gui::IdCancel);
    });
    // Space on C1's coil opens dialog 31. The empty step list shows it opened and was cancelled.
    Client().OnKeyDown(gui::vk::Space);
    Client().OnKeyUp(gui::vk::Space);
    EXPECT_TRUE(host().dialogSteps.empty());

    // The menu marks the monitor, never the simulator beside it, while the drive runs its ladder.
    Tick();
    ASSERT_TRUE(State().simulationRunning);
    frame_->RefreshCommands();
    EXPECT_TRUE(frame_->StateOf(cmd::Monitor).checked);
    EXPECT_FALSE(frame_->StateOf(cmd::Simulator).checked);
    EXPECT_TRUE(frame_->StateOf(cmd::Run).checked);

    // The simulation then starts the retaining counter from the drive's count.
    ASSERT_TRUE(frame_->Click(cmd::Quit));
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    EXPECT_EQ(Live().counterValue[1], 4);
    frame_->RefreshCommands();
    EXPECT_TRUE(frame_->StateOf(cmd::Simulator).checked);
    EXPECT_FALSE(frame_->StateOf(cmd::Monitor).checked);
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    // With mode 1, which does not retain, the same restart begins at 0.
    p.blocks.Counter(1).SetMode(1);
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    EXPECT_EQ(Live().counterValue[1], 0);
}

// Commands whose dialogs replace or touch the document close an open Find dialog first.
TEST_F(OnlineDriveTest, CommandsWithDialogsCloseTheFindDialog) {
    const struct {
        int command;
        int dialog; // 0: the Ladder Clear question
    } cases[] = {{cmd::PasswordSet, StationSelectDialog::kTemplate},
                 {cmd::PasswordClear, StationSelectDialog::kTemplate},
                 {cmd::CompareInverterDefault, CompINVDef::kCompareTemplate},
                 {cmd::CompareFileFile, CompTwoFile::kTemplate},
                 {cmd::CompareFilesDefault, CompFileDef::kTemplate},
                 {cmd::LadderClear, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(frame_->Click(cmd::Find));
        ASSERT_TRUE(State().findOpen);
        // openWithIt starts true, so the check after the click passes only if the dialog saw the
        // Find dialog closed.
        bool openWithIt = true;
        if (c.dialog) {
            OnDialog(c.dialog, [&](gui::Dialog& d) {
                // findOpen is read while the command's own dialog is open, to see that Find was
                // closed before that dialog appeared.
                openWithIt = State().findOpen;
                d.Press(gui::IdCancel);
            });
        } else {
            // Ladder Clear has no dialog, only a question; No keeps the drive's ladder as it is.
            Answer(gui::Answer::No);
        }
        ASSERT_TRUE(frame_->Click(c.command));
        EXPECT_TRUE(host().dialogSteps.empty());
        if (c.dialog) {
            EXPECT_FALSE(openWithIt);
        }
        EXPECT_FALSE(State().findOpen);
    }
}

TEST_F(OnlineDriveTest, AComparisonStopsTheSimulationFirst) {
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    ASSERT_TRUE(State().simulatorMode);
    // The compare dialog is answered OK, and the OK is queued for the auto-stop notice that comes
    // first.
    OnDialog(CompINVDef::kCompareTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    Answer(gui::Answer::Ok);
    ASSERT_TRUE(frame_->Click(cmd::CompareInverterDefault));
    EXPECT_TRUE(host().dialogSteps.empty());
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Simulator I/O Will Auto Stop...");
    EXPECT_EQ(host().messages[0].caption, "Message");
    EXPECT_FALSE(State().simulatorMode);
    EXPECT_FALSE(State().simulationRunning);
    EXPECT_FALSE(State().view.inputTool);
    EXPECT_FALSE(Client().TimerRunning(kTimerSecond));
    // The comparison document replaces the ladder, so the shell no longer holds a ladder.
    EXPECT_TRUE(State().compareDocument);
    EXPECT_FALSE(State().IsLadder());
}

TEST(MonitorDecode, LiveValuesAndContacts) {
    AnalogSources analog;
    InverterStatusValues inverter;
    //                         V1    V2    volt  bus  amp  -  torque - -  V3   V4  V5
    const std::uint16_t values[12] = {6000, 5000, 3800, 537, 23, 0, 1005, 0, 0, 500, 10, 0};
    // 6000 and 500 are the values the v4 case relies on. For example, a raw 10 gives 10 × 6000 /
    // 1000 = 60, which is below 500 and so is raised to 500.
    DecodeLiveValues(values, 6000, 500, analog, inverter);
    EXPECT_EQ(analog.v1, 6000);
    EXPECT_EQ(analog.v2, 5000);
    EXPECT_EQ(analog.v6, 23);
    EXPECT_EQ(analog.v7, 1005);
    EXPECT_EQ(inverter.outputVoltage, 3800);
    EXPECT_EQ(inverter.busVoltage, 537);
    EXPECT_EQ(analog.v3, (std::array<int, 4>{500, 1000, 3000, 5000}));
    EXPECT_EQ(analog.v4[2], 500); // 10 x 6000 / 1000 = 60, raised to the lower limit
    EXPECT_EQ(analog.v5[2], 500);

    LiveStatus live;
    // Each word packs several contact states. For example, 0x0102 sets both the active block (3)
    // and a status bit, and 0x0201 sets an analog-compare and an encoder-compare bit.
    const std::uint16_t contacts[8] = {0, 0x0400, 0x8000, 0x0800, 0x0102, 0x0400, 0x0201, 0x0200};
    DecodeContactStatus(contacts, live);
    EXPECT_EQ(live.inputStatus[3], 1);
    EXPECT_EQ(live.timerStatus[8], 1);
    EXPECT_EQ(live.counterStatus[4], 1);
    EXPECT_EQ(live.relayStatus[1], 1);
    EXPECT_EQ(live.relayStatus[10], 1);
    EXPECT_EQ(live.relayStatus[9], 0);
    EXPECT_EQ(live.activeBlock, 3);
    EXPECT_EQ(live.analogCompareStatus[2], 1);
    EXPECT_EQ(live.encoderCompareStatus[1], 1);
    EXPECT_EQ(live.outputStatus[2], 1);
    EXPECT_EQ(live.outputStatus[1], 0);

    // The first word gives the running and reverse flags. The fault code 0x25 is the low byte of
    // 0x1225.
    const std::uint16_t status[3] = {0x0003, 0x1225, 0};
    DecodeDriveStatus(status, inverter);
    EXPECT_TRUE(inverter.running && inverter.reverse);
    EXPECT_EQ(inverter.faultCode, 0x25);
    // 0x0118 carries 24 in its low byte and passes. 24 shifted into the high byte, which is
    // 0x1800, does not. So the function is read from the low byte.
    EXPECT_TRUE(IsPlcInputFunction(0x0118));
    EXPECT_FALSE(IsPlcInputFunction(24 << 8));
    EXPECT_TRUE(IsPlcRelayFunction(14));
}

} // namespace
