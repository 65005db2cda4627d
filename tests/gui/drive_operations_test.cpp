// Link, Read, Write and the password commands against an emulated drive bus on a pseudo-terminal,
// through the real serial port and its reader thread.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "ops/ui/speed_dialog.h"
#include "drive/drive_bus.h"
#include "drive/drive_server.h"
#include "drive/drive_station.h"
#include "link/register_map.h"
#include "link/register_packing.h"
#include "link/ui/link_dialogs.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/online_cycle.h"
#include "params/ui/monitor_inv_dialog.h"
#include "ops/ui/password_dialogs.h"
#include "ops/ui/transfer_dialogs.h"
#include "params/drive_models.h"
#include "res/own/own_templates.h"
#include "support/gui_test.h"

#ifdef KELMORA_GUI_BACKEND_qt
#include "gui/qt/impl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kTimeOutDialog = 5, kCheckSumDialog = 6, kNotLinkedDialog = 9;

class DriveOperationsTest : public GuiTest {
protected:
    void TearDown() override {
        if (frame_) Ops().Comm().ClosePort();
        if (server_) server_->Stop();
        UnsetEnv("KELMORA_COM1");
        GuiTest::TearDown();
    }

    // Paced at 38400 baud as a real line (unless told not to); the drives answer after turnaroundMs.
    void StartBus(std::vector<int> stations = {1}, DriveIdentity identity = {}, const std::string& tcp = "",
                  int turnaroundMs = 2, bool paced = true) {
        DriveServerOptions o;
        o.tcp = tcp.empty() ? kTestBusTcp : tcp;
        o.stations = std::move(stations);
        o.identity = identity;
        o.pacing = paced;
        o.turnaround = std::chrono::milliseconds(turnaroundMs);
        server_ = std::make_unique<DriveServer>(o);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        SetEnv("KELMORA_COM1", server_->DevicePath());
    }
    MyFrame& Start() {
        TheDocument() = AppDocument{};
        frame_ = &StartApp().Frame();
        return *frame_;
    }
    MyEditClient& Client() { return frame_->Client(); }
    DriveOperations& Ops() { return Client().Drive(); }
    std::string Pane(int pane) { return frame_->StatusText(pane); }

    // The Link dialog, then what the test scripts for the rest of the command.
    void Link(const std::string& stations, const std::function<void()>& then = {}) {
        OnDialog(COMMDialog::kTemplate, [stations](gui::Dialog& d) {
            d.SetCheck(COMMDialog::kSingle, true);
            d.SetText(COMMDialog::kStationText, stations);
            d.Press(gui::IdOk);
        });
        if (then) then();
        // Through the frame, as the menu item reaches it.
        EXPECT_TRUE(frame_->Click(cmd::Link));
    }
    // The Link dialog's list of what the last scan found, the dialog closed again.
    std::vector<std::string> FoundList(const std::string& grab = "") {
        std::vector<std::string> items;
        OnDialog(COMMDialog::kTemplate, [&](gui::Dialog& d) {
            for (int i = 0; i < d.ComboCount(COMMDialog::kFound); ++i) items.push_back(d.ComboItem(COMMDialog::kFound, i));
            if (!grab.empty()) Grab(d, grab);
            d.Press(gui::IdCancel);
        });
        EXPECT_TRUE(frame_->Click(cmd::Link));
        return items;
    }
    void Read(int kindItem, const std::function<void()>& then = {}) {
        OnDialog(ReadDialog::kTemplate, [=](gui::Dialog& d) {
            d.ComboSelect(ReadDialog::kKind, kindItem);
            d.OnChange(ReadDialog::kKind);
            d.Press(gui::IdOk);
        });
        if (then) then();
        Ops().OnCommand(cmd::Read);
    }
    void Write(const std::string& stations) {
        OnDialog(WriteDialog::kTemplate, [stations](gui::Dialog& d) {
            d.SetText(WriteDialog::kStationText, stations);
            d.Press(gui::IdOk);
        });
        Ops().OnCommand(cmd::Write);
    }
    void Notice(int templateId) {
        OnDialog(templateId, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    }
    void Password(int templateId, const std::string& text) {
        OnDialog(templateId, [text](gui::Dialog& d) {
            d.SetText(PASSDialog::kField, text);
            d.Press(gui::IdOk);
        });
    }
    // A register of a drive as it holds it now.
    std::uint16_t DriveRegister(int station, int reg) {
        std::uint16_t value = 0;
        server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Read(reg, value); });
        return value;
    }
    void SetDriveRegister(int station, int reg, std::uint16_t value) {
        server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Write(reg, value); });
    }
    void NewDocument(DocumentKind kind) {
        TheDocument().header.kind = kind;
        Client().Docs().NewDocument(false);
        ASSERT_TRUE(Client().State().documentOpen);
    }

    // I1 -- T1 on line 0, a rung with a branch on lines 4 and 5 so that a link crosses a block
    // boundary, and timer 1 with its own presets.
    static LadderProgram SampleProgram() {
        LadderProgram p;
        const auto rung = [&](int l, char kind, char number, char coil, char coilNumber) {
            LadderLine& line = p.lines[static_cast<std::size_t>(l)];
            line.SetContact(0, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(number));
            for (int b : {2, 5, 8}) line[b] = kGlyphWire;
            if (coil != ' ') {
                line[LadderLine::kCoilType] = kCoilTypeNormal;
                line[LadderLine::kCoilKind] = static_cast<std::uint8_t>(coil);
                line[LadderLine::kCoilNumber] = static_cast<std::uint8_t>(coilNumber);
            }
        };
        rung(0, 'I', '1', 'T', '1');
        rung(3, 'i', '2', 'Q', '1');
        rung(4, 'M', '3', ' ', ' ');
        p.links[4][LadderLine::kConnectorBytes[0]] = kLinkVertical;  // M3 joins the rung of line 3
        RefreshConnectors(p);
        FunctionBlockRecord& t1 = p.blocks.Record(FunctionBlockKind::Timer, 1);
        t1[2] = 0x01;
        t1[3] = 0x23;
        return p;
    }
    void LoadIntoDrive(int station, const LadderProgram& p) {
        for (int n = 1; n <= kLadderBlocks; ++n) {
            const LadderBlockWords words = PackLadderBlock(p, n);
            for (int k = 0; k < kLadderBlockWords; ++k)
                SetDriveRegister(station, kRegLadderBlocks + kLadderBlockWords * (n - 1) + k,
                                 words[static_cast<std::size_t>(k)]);
        }
        const FunctionBlockWords t1 = PackFunctionBlock(FunctionBlockKind::Timer,
                                                        p.blocks.Record(FunctionBlockKind::Timer, 1), 0);
        for (int k = 0; k < 3; ++k)
            SetDriveRegister(station, FunctionBlockRegister(FunctionBlockKind::Timer, 1) + k,
                             t1.words[static_cast<std::size_t>(k)]);
    }

    std::unique_ptr<DriveServer> server_;
    MyFrame* frame_ = nullptr;
};

TEST_F(DriveOperationsTest, LinkOneStationReadsItsStateAndUnlinkResetsThePanes) {
    StartBus({7}, DriveIdentity{201, 1234, false});
    Start();
    SetDriveRegister(7, kRegRunState, 1);
    Link("7");
    ASSERT_TRUE(Ops().Linked());
    EXPECT_TRUE(Ops().Comm().IsReady());
    EXPECT_EQ(Ops().CurrentStation(), 7);
    EXPECT_EQ(Pane(PaneStation), "Linking   007");
    EXPECT_EQ(Pane(PaneVersion), "Ver: 12.34");
    EXPECT_EQ(Pane(PaneLadder), "Ladder status: Run");
    EXPECT_TRUE(Client().State().ladderRunning);
    EXPECT_EQ(Ops().ModelCode(), 201);
    EXPECT_EQ(Pane(PaneModel).rfind("Model:", 0), 0u);
    EXPECT_TRUE(host().messages.empty());

    // While linked the dialog offers only Unlink and Close.
    OnDialog(COMMDialog::kTemplate, [](gui::Dialog& d) {
        EXPECT_FALSE(d.IsEnabled(gui::IdOk));
        EXPECT_FALSE(d.IsEnabled(COMMDialog::kBaud9600));
        EXPECT_TRUE(d.IsEnabled(COMMDialog::kUnlink));
        d.Press(COMMDialog::kUnlink);
    });
    Ops().OnCommand(cmd::Link);
    EXPECT_FALSE(Ops().Linked());
    EXPECT_FALSE(Ops().Comm().IsOpen());
    EXPECT_FALSE(Client().State().ladderRunning);
    EXPECT_EQ(Pane(PaneStation), "No station linked");
    EXPECT_EQ(Pane(PaneVersion), "Ver: x.xx");
    EXPECT_EQ(Pane(PaneLadder), "Ladder status: Stop");
}

TEST_F(DriveOperationsTest, LinkDialogSettingsTakeEffectAtOnceAndDefaultKeepsThePort) {
    StartBus();
    Start();
    OnDialog(COMMDialog::kTemplate, [](gui::Dialog& d) {
        EXPECT_TRUE(d.IsChecked(COMMDialog::kBaud38400));
        EXPECT_TRUE(d.IsChecked(COMMDialog::kSingle));
        d.ComboSelect(COMMDialog::kPort, 2);
        d.OnChange(COMMDialog::kPort);
        d.Press(COMMDialog::kBaud9600);
        d.Press(COMMDialog::kParityOdd);
        d.Press(gui::IdCancel);
    });
    Ops().OnCommand(cmd::Link);
    EXPECT_EQ(Ops().Settings().port, 3);
    EXPECT_EQ(Ops().Settings().baudRate, 9600);
    EXPECT_EQ(Ops().Settings().parity, kParityOdd);
    EXPECT_FALSE(Ops().Linked());

    OnDialog(COMMDialog::kTemplate, [](gui::Dialog& d) {
        EXPECT_TRUE(d.IsChecked(COMMDialog::kBaud9600));
        d.Press(COMMDialog::kDefault);
        EXPECT_TRUE(d.IsChecked(COMMDialog::kBaud38400));
        EXPECT_TRUE(d.IsChecked(COMMDialog::kParityNone));
        d.Press(gui::IdCancel);
    });
    Ops().OnCommand(cmd::Link);
    EXPECT_EQ(Ops().Settings().port, 3);
    EXPECT_EQ(Ops().Settings().baudRate, 38400);
}

// The station field starts at 1 before any link (0 is the broadcast address), then at the station
// linked last.
TEST_F(DriveOperationsTest, LinkDialogStartsAtTheLastLinkedStationOrOne) {
    StartBus({1, 2, 3});
    Start();
    NewDocument(DocumentKind::InverterParameters);
    std::string shown;
    const auto look = [&] {
        OnDialog(COMMDialog::kTemplate, [&](gui::Dialog& d) {
            shown = d.GetText(COMMDialog::kStationText);
            d.Press(gui::IdCancel);
        });
        ASSERT_TRUE(frame_->Click(cmd::Link));
    };
    look();
    EXPECT_EQ(shown, "1");
    Link("3");
    ASSERT_TRUE(Ops().Linked());
    Ops().Unlink();
    look();
    EXPECT_EQ(shown, "3");
}

TEST_F(DriveOperationsTest, LinkToAListKeepsTheStationsThatAnswer) {
    StartBus({2}, DriveIdentity{415, 230, false});
    Start();
    NewDocument(DocumentKind::InverterParameters);
    const std::string documentModel = Pane(PaneModel);
    EXPECT_TRUE(FoundList().empty());
    // The drive's ladder runs: the pane says so after a link to several stations.
    server_->WithBus([](DriveBus& bus) { bus.Station(2)->Write(kRegRunState, 1); });
    Answer(gui::Answer::Ok); // stations 1 and 3 did not answer
    Link("1-3");
    ASSERT_TRUE(Ops().Linked());
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].caption, "Communication Message");
    EXPECT_NE(host().messages[0].text.find("No answer from 001, 003:"), std::string::npos) << host().messages[0].text;
    host().messages.clear();
    EXPECT_EQ(Pane(PaneLadder), "Ladder status: Run");
    EXPECT_TRUE(CommandEnable(cmd::Run, Client().State()).checked);
    EXPECT_EQ(Ops().Stations().count, 3);
    EXPECT_EQ(Ops().Stations()[0], 0);
    EXPECT_EQ(Ops().Stations()[1], 2);
    EXPECT_EQ(Ops().Stations()[2], 0);
    EXPECT_EQ(Ops().CurrentStation(), 2);
    EXPECT_EQ(Pane(PaneStation), "Linking   002");
    // Linking names the drive; a new document then names its own model, as does Unlink.
    EXPECT_EQ(Pane(PaneVersion), "Ver: 2.30");
    EXPECT_EQ(Pane(PaneModel), "Model:" + ModelName(415));
    NewDocument(DocumentKind::PlcLadder);
    EXPECT_EQ(Pane(PaneModel), documentModel);
    EXPECT_EQ(Pane(PaneLadder), "Ladder status: Run");
    // Leaving the simulator stops nothing on the drive, which was not asked since.
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    ASSERT_TRUE(frame_->Click(cmd::Quit));
    EXPECT_EQ(Pane(PaneLadder), "Ladder status: ?");
    EXPECT_FALSE(CommandEnable(cmd::Run, Client().State()).checked);
    EXPECT_FALSE(CommandEnable(cmd::Stop, Client().State()).checked);
    Ops().Unlink();
    EXPECT_EQ(Pane(PaneLadder), "Ladder status: Stop");
    EXPECT_EQ(Pane(PaneModel), documentModel);
    EXPECT_EQ(Pane(PaneVersion), "Ver: x.xx");
    // What the scan found stays for the Link dialog, also past a link to one station.
    const std::vector<std::string> found = {"Station 002: " + ModelName(415) + ", Ver: 2.30"};
    EXPECT_EQ(FoundList(), found);
    Link("2");
    ASSERT_TRUE(Ops().Linked());
    EXPECT_EQ(FoundList(), found);
}

// Drives that take 80 ms to answer are all found by a link to a list, and a write to two of them
// reaches both.
TEST_F(DriveOperationsTest, SlowDrivesAreAllLinkedAndWritten) {
    StartBus({1, 2, 3}, {}, "", 80);
    Start();
    NewDocument(DocumentKind::PlcLadder);
    TheDocument().program = SampleProgram();
    Link("1-3");
    ASSERT_TRUE(Ops().Linked());
    EXPECT_EQ(Pane(PaneLine), "Linked: 3 of 3 stations answered (1-3).");
    EXPECT_EQ(FoundList().size(), 3u);
    Answer(gui::Answer::Ok);
    Write("1,3");
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Write to 2 stations: 2 written, 0 not written.\nWritten: 001, 003");
    for (int station : {1, 3}) {
        LadderProgram inDrive;
        server_->WithBus([&](DriveBus& bus) { inDrive = bus.Station(station)->Program(); });
        EXPECT_EQ(inDrive.lines[3].bytes, TheDocument().program.lines[3].bytes) << station;
    }
}

// The probe time-out typed into the Link dialog is how long every probe of the link listens: a
// silent station then costs two probes of that time. Empty, the line's own figure holds again.
TEST_F(DriveOperationsTest, ProbeTimeOutTypedInTheLinkDialogGovernsTheScan) {
    StartBus({1});
    host().dialogsTakeKeyboard = true;
    SetEnv("KELMORA_PROBE_TIMEOUT_MS", "120");
    Start();
    UnsetEnv("KELMORA_PROBE_TIMEOUT_MS");
    NewDocument(DocumentKind::InverterParameters);
    // keys: what is typed into the field, as key presses ("\b" a backspace).
    const auto link = [&](const std::string& keys, std::string& before, std::string& after) {
        OnDialog(COMMDialog::kTemplate, [&](gui::Dialog& d) {
            before = d.GetText(COMMDialog::kProbeTimeout);
            d.SetFocus(COMMDialog::kProbeTimeout);
            d.SelectText(COMMDialog::kProbeTimeout, 0, 0);
#ifdef KELMORA_GUI_BACKEND_qt
            // The dialog comes up with the keyboard, and the field has it once clicked into.
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
            QWidget* field = QApplication::focusWidget();
            for (char c : keys) {
                if (c == '\b') QTest::keyClick(field, Qt::Key_End), QTest::keyClick(field, Qt::Key_Backspace);
                else QTest::keyClick(field, c);
            }
#else
            std::string text = before;
            for (char c : keys) {
                if (c == '\b') { if (!text.empty()) text.pop_back(); }
                else if (ParseProbeTimeout(text + c) > 0) text += c;
            }
            d.Type(COMMDialog::kProbeTimeout, text);
#endif
            after = d.GetText(COMMDialog::kProbeTimeout);
            d.SetText(COMMDialog::kStationText, "1-6");
            Grab(d, "link_dialog_probe_timeout");
            d.Press(gui::IdOk);
        });
        Answer(gui::Answer::Ok); // stations 2 to 6 did not answer
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(frame_->Click(cmd::Link));
        return std::chrono::steady_clock::now() - t0;
    };

    // The environment's figure shows; a zero and a fourth digit are refused as typed.
    std::string before, after;
    auto took = link("\b\b\b0300", before, after);
    EXPECT_EQ(before, "120");
    EXPECT_EQ(after, "300");
    ASSERT_TRUE(Ops().Linked());
    EXPECT_EQ(Ops().Settings().probeTimeoutMs, 300);
    EXPECT_EQ(Pane(PaneLine), "Linked: 1 of 6 stations answered (1).");
    // Five silent stations, two probes of 300 ms each.
    EXPECT_GE(took, std::chrono::milliseconds(3000));
    Ops().Unlink();

    took = link("\b\b\b", before, after);
    EXPECT_EQ(before, "300");
    EXPECT_EQ(after, "");
    ASSERT_TRUE(Ops().Linked());
    EXPECT_EQ(Ops().Settings().probeTimeoutMs, 0);
    EXPECT_EQ(Pane(PaneLine), "Linked: 1 of 6 stations answered (1).");
    EXPECT_LT(took, std::chrono::milliseconds(2500));
}

TEST_F(DriveOperationsTest, LinkFailuresLeaveTheProgramUnlinked) {
    struct Case {
        const char* name;
        FaultRule fault;
        int dialog;           // the notice shown, or 0 for a message box
        const char* message;  // the message box's text
        const char* detail;   // the status bar's line detail
    };
    FaultRule noReply;
    noReply.kind = FaultKind::NoReply;
    FaultRule badLrc;
    badLrc.kind = FaultKind::WrongLrc;
    FaultRule exception;
    exception.kind = FaultKind::Exception;
    exception.value = kExceptionAddress;
    exception.reg = kRegVersion;
    FaultRule modelRefused = exception;
    modelRefused.reg = kRegHorsepowerCode;
    const Case cases[] = {
        {"silent drive", noReply, kTimeOutDialog, "", "Station 001 did not answer (3 attempts)."},
        {"bad checksum", badLrc, kCheckSumDialog, "", "Station 001: the reply failed its checksum (3 attempts)."},
        {"exception on the version", exception, 0, "Address Error !", ""},
        // The version was read and shown before the failure; it must not stay on show.
        {"exception on the model", modelRefused, 0, "Address Error !", ""},
    };
    StartBus();
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_->ClearFaults();
        server_->AddFault(c.fault);
        host().messages.clear();
        if (!c.dialog) Answer(gui::Answer::Ok);
        Link("1", [&] {
            if (c.dialog) Notice(c.dialog);
        });
        EXPECT_FALSE(Ops().Linked());
        EXPECT_FALSE(Ops().Comm().IsOpen());
        if (!c.dialog) {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, c.message);
            EXPECT_EQ(host().messages[0].caption, "Error");
            EXPECT_EQ(host().messages[0].flags & 0xF0u, unsigned(gui::MbIconInformation));
        }
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(Pane(PaneStation), "No station linked");
        EXPECT_EQ(Pane(PaneVersion), "Ver: x.xx");
        EXPECT_EQ(Pane(PaneLine), c.detail);
    }

#ifdef _WIN32
    GTEST_SKIP() << "the rest opens device files and holds a pseudo-terminal, which Windows has not";
#endif
    // A port that cannot be opened: the device and the system's reason on a second line.
    SetEnv("KELMORA_COM1", "/nonexistent/tty");
    host().messages.clear();
    Answer(gui::Answer::Ok);
    Link("1");
    EXPECT_FALSE(Ops().Linked());
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "COM1 Port is open fail\n/nonexistent/tty: No such file or directory");
    EXPECT_EQ(host().messages[0].caption, "Communication Message");
    EXPECT_EQ(Pane(PaneLine), "/nonexistent/tty: No such file or directory");

    // A line another program holds is not shared: the link says who has it, and nothing is sent.
    const std::string tty = server_->DevicePath();
    SetEnv("KELMORA_COM1", tty);
    CommPg other;
    ASSERT_EQ(other.OpenDevice(tty, LinkSettings{}), OpenPortResult::Opened);
    const int handled = server_->RequestsHandled();
    host().messages.clear();
    Answer(gui::Answer::Ok);
    Link("1");
    EXPECT_FALSE(Ops().Linked());
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "COM1 Port is open fail\n" + tty + ": in use by another program");
    EXPECT_EQ(server_->RequestsHandled(), handled);
}

// Link and Read against misbehaving lines: the document gets the drive's true values, or the
// command ends with its message and the document is as it was.
TEST_F(DriveOperationsTest, HostileLinesNeverFillTheDocumentWithWrongValues) {
    static constexpr const char* kRead = "Station 001: 156 parameters read.";
    struct Case {
        std::vector<const char*> faults;
        int linkNotice;  // 0: the link succeeds
        int readNotice;  // 0: the read succeeds
        const char* detail;
        bool read = true;
    } cases[] = {
        {{"echo"}, 0, 0, kRead},
        {{"noise:4"}, 0, 0, kRead},
        // Every reply doubled: the copies are known as copies.
        {{"twice:10"}, 0, 0, kRead},
        {{"twice:10#0x001A"}, 0, 0, kRead},
        // Every reply 600 ms late: each retry takes its attempt's late reply, and the retry's own
        // reply never passes for the next read of that shape (the model code after the version).
        {{"late:600"}, 0, 0, "", false},
        // The first run's reply doubled and the next one lost: the copy never stands in for it.
        {{"twice:5@1#0x0000*1", "none@1#0x000C*1"}, 0, 0, kRead},
        {{"station:9"}, kTimeOutDialog, 0, "A reply from station 009 came for station 001 (3 attempts)."},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const char* f : c.faults) name += std::string(f) + " ";
        SCOPED_TRACE(name);
        // Unpaced: these faults are about what a reply holds. A copy 10 ms behind every reply on a
        // paced line can make a read fail (safely), which this table does not script.
        StartBus({1}, DriveIdentity{201, 230, false}, "", 1, false);
        if (!frame_) Start();
        TheDocument().header.modified = false;
        NewDocument(DocumentKind::InverterParameters);
        // A setting the factory does not have, so that a stale or echoed value shows.
        SetDriveRegister(1, ParameterRegister({3, 2}), 123);
        SetDriveRegister(1, ParameterRegister({3, 3}), 456);
        for (const char* text : c.faults) {
            FaultRule rule;
            ASSERT_TRUE(ParseFaultRule(text, rule, nullptr));
            // The run faults spoil the read, not the link's own reads.
            if (c.faults.size() == 1) server_->AddFault(rule);
        }
        const ParameterSet before = TheDocument().params.set;
        Link("1", [&] {
            if (c.linkNotice) Notice(c.linkNotice);
        });
        EXPECT_EQ(Ops().Linked(), c.linkNotice == 0);
        if (Ops().Linked() && !c.read) {
            EXPECT_EQ(Pane(PaneVersion), "Ver: 2.30");
            EXPECT_EQ(Pane(PaneModel), "Model:" + ModelName(201));
        } else if (Ops().Linked()) {
            EXPECT_EQ(Pane(PaneVersion), "Ver: 2.30");
            EXPECT_EQ(Pane(PaneModel), "Model:" + ModelName(201));
            if (c.faults.size() > 1)
                for (const char* text : c.faults) {
                    FaultRule rule;
                    ASSERT_TRUE(ParseFaultRule(text, rule, nullptr));
                    server_->AddFault(rule);
                }
            Read(ReadDialog::kKindParameters, [&] {
                if (c.readNotice) Notice(c.readNotice);
            });
            const ParameterSet& set = TheDocument().params.set;
            if (c.readNotice) {
                EXPECT_EQ(set.Row({3, 2}).setting, before.Row({3, 2}).setting);
            } else {
                for (ParameterCode code : ParameterReadOrder()) {
                    if (code.group == 0 && code.index == 5) continue;  // read with its neighbours
                    EXPECT_EQ(static_cast<std::uint16_t>(set.Row(code).setting),
                              DriveRegister(1, ParameterRegister(code)))
                        << code.group << "-" << code.index;
                }
            }
        }
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(Pane(PaneLine), c.detail);
        Ops().Unlink();
        server_->Stop();
    }
}

TEST_F(DriveOperationsTest, TheEnvironmentSwitchesTheReadToOneRequestAParameter) {
    struct Case {
        const char* value;  // of KELMORA_ONE_BY_ONE; null: unset
        bool oneByOne;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    StartBus({1}, DriveIdentity{201, 230, false});
    SetDriveRegister(1, ParameterRegister({5, 8}), 18);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            SetEnv("KELMORA_ONE_BY_ONE", c.value);
        else
            UnsetEnv("KELMORA_ONE_BY_ONE");
        if (frame_) Ops().Comm().ClosePort();
        Start();
        UnsetEnv("KELMORA_ONE_BY_ONE");
        NewDocument(DocumentKind::InverterParameters);
        Link("1");
        ASSERT_TRUE(Ops().Linked());
        const int before = server_->RequestsHandled();
        Read(ReadDialog::kKindParameters);
        const int requests = server_->RequestsHandled() - before;
        EXPECT_EQ(TheDocument().params.set.Row({5, 8}).setting, 18);
        if (c.oneByOne)
            EXPECT_GE(requests, kParameterReadCount);
        else
            EXPECT_LT(requests, kParameterReadCount / 3);
        EXPECT_TRUE(host().dialogSteps.empty());
    }
}

// The same Link and Read with the bus behind a TCP port, as a serial device server offers it.
TEST_F(DriveOperationsTest, LinkAndReadOverTcpAndTheDroppedConnectionIsNamed) {
    StartBus({1}, DriveIdentity{201, 230, false}, "127.0.0.1:0");
    const std::string url = server_->DevicePath();
    ASSERT_EQ(url.rfind("tcp://127.0.0.1:", 0), 0u) << url;
    Start();
    NewDocument(DocumentKind::InverterParameters);
    SetDriveRegister(1, ParameterRegister({3, 2}), 4321);
    Link("1");
    ASSERT_TRUE(Ops().Linked());
    EXPECT_EQ(Pane(PaneVersion), "Ver: 2.30");
    Read(ReadDialog::kKindParameters);
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(TheDocument().params.set.Row({3, 2}).setting, 4321);

    // The server drops the connection: the next read times out and the line pane says why.
    server_->DropClient();
    TheDocument().header.modified = false;
    Read(ReadDialog::kKindParameters, [&] { Notice(kTimeOutDialog); });
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_NE(Pane(PaneLine).find("the connection was dropped"), std::string::npos) << Pane(PaneLine);
    Ops().Unlink();

    // The device server serves another client: the link says it is busy.
    {
        CommPg other;
        ASSERT_EQ(other.OpenDevice(url, LinkSettings{}), OpenPortResult::Opened);
        host().messages.clear();
        Answer(gui::Answer::Ok);
        Link("1");
        EXPECT_FALSE(Ops().Linked());
        ASSERT_EQ(host().messages.size(), 1u);
        EXPECT_EQ(host().messages[0].text,
                  "COM1 Port is open fail\n" + url + ": busy: the device server is serving another client");
    }

    // Nobody listens any more: the link is refused, in the system's words.
    server_->Stop();
    host().messages.clear();
    Answer(gui::Answer::Ok);
    Link("1");
    EXPECT_FALSE(Ops().Linked());
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "COM1 Port is open fail\n" + url + ": Connection refused");
}

// Station 1 answering a second and a half late is taken neither for itself nor for station 2,
// whose probes its replies fall into. (Late enough that a slow test machine cannot stretch
// station 1's own second probe over its first reply.)
TEST_F(DriveOperationsTest, LateReplyOfOneStationNeverLinksAnother) {
    StartBus({1});
    FaultRule late;
    ASSERT_TRUE(ParseFaultRule("late:1500@1", late, nullptr));
    server_->AddFault(late);
    Start();
    Link("1,2", [&] { Notice(kTimeOutDialog); });
    EXPECT_FALSE(Ops().Linked());
    EXPECT_EQ(Pane(PaneStation), "No station linked");
}

// Probing the whole bus shows which station it is at and can be aborted; the stations found
// so far stay linked.
TEST_F(DriveOperationsTest, LinkToEveryStationCanBeAbortedKeepingWhatItFound) {
    StartBus({1, 2});
    // Station 2 answers the probe but will not say what it is.
    FaultRule refuse;
    refuse.kind = FaultKind::Exception;
    refuse.value = 0x52;
    refuse.station = 2;
    refuse.reg = kRegVersion;
    server_->AddFault(refuse);
    Start();
    std::vector<std::string> texts;
    host().onProcessEvents = [&] {
        SPEEDDialog* progress = SPEEDDialog::Current();
        if (!progress || progress->Text().empty()) return;
        if (texts.empty() || texts.back() != progress->Text()) texts.push_back(progress->Text());
        if (progress->Text().rfind("Station_003", 0) == 0) progress->Press(own::kProgressAbort);
    };
    OnDialog(COMMDialog::kTemplate, [](gui::Dialog& d) {
        d.SetCheck(COMMDialog::kAll, true);
        d.Press(gui::IdOk);
    });
    EXPECT_TRUE(frame_->Click(cmd::Link));
    ASSERT_TRUE(Ops().Linked());
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Station_001 ... ... ...");
    EXPECT_EQ(texts[2], "Station_003 ... ... ...");
    EXPECT_EQ(texts.back(), "Station_003 ... ... ...");
    EXPECT_EQ(Ops().CurrentStation(), 1);
    EXPECT_EQ(Pane(PaneStation), "Linking   001");
    EXPECT_EQ(Pane(PaneLine), "Link aborted: 3 of 254 stations probed.");
    host().onProcessEvents = nullptr;
    EXPECT_EQ(FoundList("link_dialog_found"), (std::vector<std::string>{"Station 001: " + ModelName(201) + ", Ver: 2.30",
                                                     "Station 002: model unknown"}));
    // Only stations that answered are written to; the summary names the others.
    NewDocument(DocumentKind::PlcLadder);
    TheDocument().program = SampleProgram();
    Answer(gui::Answer::Ok);
    Write("1-4");
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Write to 4 stations: 2 written, 2 not written.\nWritten: 001, 002\n"
                                       "Not written: 003 (did not answer the link), 004 (did not answer the link)");
    EXPECT_TRUE(host().dialogSteps.empty());
}

TEST_F(DriveOperationsTest, ReadWithoutLinkShowsTheNotice) {
    Start();
    NewDocument(DocumentKind::PlcLadder);
    Notice(kNotLinkedDialog);
    Ops().OnCommand(cmd::Read);
    Notice(kNotLinkedDialog);
    Ops().OnCommand(cmd::Write);
    EXPECT_TRUE(host().dialogSteps.empty());
}

TEST_F(DriveOperationsTest, ReadLadderFromTheDriveIntoAParameterDocument) {
    StartBus();
    Start();
    const LadderProgram sample = SampleProgram();
    LoadIntoDrive(1, sample);
    NewDocument(DocumentKind::InverterParameters);
    TheDocument().header.fileName = "pump.vdx";
    Link("1");
    ASSERT_TRUE(Ops().Linked());
    Read(ReadDialog::kKindLadder);
    AppDocument& doc = TheDocument();
    ASSERT_EQ(doc.header.kind, DocumentKind::PlcLadder);
    // A ladder is no parameter file: it has no file until Save As, and the status bar says so.
    EXPECT_EQ(doc.header.fileName, "None.plc");
    EXPECT_FALSE(doc.hasFile);
    EXPECT_EQ(Pane(PaneFile), "None.plc");
    EXPECT_EQ(Pane(PaneLine), "Station 001: ladder program and function blocks read.");
    EXPECT_TRUE(doc.header.modified);
    for (int l = 0; l < kLadderLines; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(doc.program.lines[static_cast<std::size_t>(l)].bytes,
                  sample.lines[static_cast<std::size_t>(l)].bytes);
        EXPECT_EQ(doc.program.links[static_cast<std::size_t>(l)].bytes, sample.links[static_cast<std::size_t>(l)].bytes);
    }
    EXPECT_EQ(doc.program.blocks.Record(FunctionBlockKind::Timer, 1)[2], 0x01);
    EXPECT_EQ(doc.program.blocks.Record(FunctionBlockKind::Timer, 1)[3], 0x23);
    EXPECT_TRUE(host().messages.empty());
}

TEST_F(DriveOperationsTest, ALadderReadThatTimesOutLeavesTheDocumentAsItWas) {
    StartBus();
    Start();
    LoadIntoDrive(1, SampleProgram());
    NewDocument(DocumentKind::PlcLadder);
    Link("1");
    // The drive stops answering at the counters, after the ladder and the timers came in.
    FaultRule fault;
    fault.kind = FaultKind::NoReply;
    fault.reg = FunctionBlockRegister(FunctionBlockKind::Counter, 1);
    server_->AddFault(fault);
    Read(ReadDialog::kKindLadder, [&] { Notice(kTimeOutDialog); });
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(TheDocument().program.lines[0][0], kBlank);
    EXPECT_FALSE(TheDocument().header.modified);
}

TEST_F(DriveOperationsTest, WriteLadderThenParametersWithTheNewVersionRules) {
    StartBus({1}, DriveIdentity{201, 230, false});
    Start();
    NewDocument(DocumentKind::PlcLadder);
    TheDocument().program = SampleProgram();
    Link("1");
    Write("1");
    EXPECT_TRUE(host().messages.empty());
    EXPECT_EQ(Pane(PaneLine), "Station 001: ladder program and function blocks written.");
    LadderProgram inDrive;
    server_->WithBus([&](DriveBus& bus) { inDrive = bus.Station(1)->Program(); });
    EXPECT_EQ(inDrive.lines[0].bytes, TheDocument().program.lines[0].bytes);
    EXPECT_EQ(inDrive.lines[3].bytes, TheDocument().program.lines[3].bytes);
    EXPECT_EQ(DriveRegister(1, FunctionBlockRegister(FunctionBlockKind::Timer, 1) + 1), 123);

    // The drive's parameters into the document, two of them changed, and back.
    Read(ReadDialog::kKindParameters);
    ParameterSet& set = TheDocument().params.set;
    ASSERT_EQ(TheDocument().header.kind, DocumentKind::InverterParameters);
    EXPECT_EQ(set.Row({15, 1}).setting, 230);
    EXPECT_EQ(set.Row({15, 0}).setting, 201);
    // The document takes the drive's model, with that model's defaults and name in the pane.
    EXPECT_EQ(TheDocument().header.modelCode, 201);
    EXPECT_EQ(set.Row({15, 0}).defaultValue, 201);
    EXPECT_EQ(Pane(PaneModel), "Model:" + ModelName(201));
    set.Row({3, 11}).setting = 250;
    set.Row({5, 10}).setting = 0;
    Answer(gui::Answer::Ok);
    Write("1");
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text.rfind("VELDRIX module is new version!", 0), 0u);
    EXPECT_EQ(DriveRegister(1, ParameterRegister({3, 11})), 50);
    EXPECT_EQ(DriveRegister(1, ParameterRegister({5, 10})), 1000);
    EXPECT_EQ(set.Row({3, 11}).setting, 250);  // the document keeps its own value
}

// The status bar's line says what the last command did, a failure's detail goes with the next
// success, and the station pane never names a station that did not answer.
TEST_F(DriveOperationsTest, TheStatusBarSaysWhatWasDoneAndNamesOnlyStationsThatAnswered) {
    StartBus({1, 2}, DriveIdentity{201, 230, false});
    Start();
    NewDocument(DocumentKind::InverterParameters);
    Answer(gui::Answer::Ok); // stations 3 and 4 did not answer
    Link("1-4");
    ASSERT_TRUE(Ops().Linked());
    EXPECT_EQ(Pane(PaneLine), "Linked: 2 of 4 stations answered (1-2).");
    EXPECT_EQ(Pane(PaneStation), "Linking   001");

    const auto readFrom = [&](int station, const std::function<void()>& then = {}) {
        OnDialog(ReadDialog::kTemplate, [=](gui::Dialog& d) {
            d.ComboSelect(ReadDialog::kStation, station - 1);
            d.ComboSelect(ReadDialog::kKind, ReadDialog::kKindParameters);
            d.OnChange(ReadDialog::kKind);
            d.Press(gui::IdOk);
        });
        if (then) then();
        Ops().OnCommand(cmd::Read);
    };
    readFrom(2);
    EXPECT_EQ(Pane(PaneLine), "Station 002: " + std::to_string(kParameterReadCount) + " parameters read.");
    EXPECT_EQ(Pane(PaneStation), "Linking   002");

    // Station 4 is not there: the pane keeps 002, the line tells why.
    Answer(gui::Answer::No);  // the read values are not saved first
    readFrom(4, [&] { Notice(kTimeOutDialog); });
    EXPECT_EQ(Pane(PaneStation), "Linking   002");
    EXPECT_EQ(Ops().CurrentStation(), 2);
    EXPECT_NE(Pane(PaneLine).find("004"), std::string::npos) << Pane(PaneLine);

    // The next write that works replaces the detail.
    Write("2");
    EXPECT_EQ(Pane(PaneLine), "Station 002: " + std::to_string(kParameterWriteCount) + " parameters written.");

    // A write that stops part-way says how far the drive got.
    const auto& order = ParameterWriteOrder();
    const auto at = std::find(order.begin(), order.end(), ParameterCode{3, 2});
    ASSERT_NE(at, order.end());
    const int written = static_cast<int>(at - order.begin());
    ASSERT_GT(written, 0);
    FaultRule fault;
    fault.kind = FaultKind::NoReply;
    fault.reg = ParameterRegister({3, 2});
    server_->AddFault(fault);
    OnDialog(WriteDialog::kTemplate, [](gui::Dialog& d) {
        d.SetText(WriteDialog::kStationText, "2");
        d.Press(gui::IdOk);
    });
    Notice(kTimeOutDialog);
    Answer(gui::Answer::Ok); // what the drive now holds
    Ops().OnCommand(cmd::Write);
    EXPECT_TRUE(host().dialogSteps.empty());
    const std::string expected = "Station 002: the write stopped at 3-02; the drive now holds the first " +
                                 std::to_string(written) + " of " + std::to_string(kParameterWriteCount) +
                                 " parameters, up to " + CodeName(*(at - 1)) + ".";
    EXPECT_EQ(Pane(PaneLine).substr(0, expected.size()), expected) << Pane(PaneLine);
    server_->ClearFaults();
}

// Failures that need the user's attention come in a message box, in whole sentences, not only on
// the status bar.
TEST_F(DriveOperationsTest, FailuresThatNeedAttentionComeInAMessageBox) {
    StartBus({1, 3}, DriveIdentity{201, 230, false});
    Start();
    NewDocument(DocumentKind::InverterParameters);
    TheDocument().params.set.Row({15, 0}).setting = 201; // the drives' model
    const auto& order = ParameterWriteOrder();
    const auto at = std::find(order.begin(), order.end(), ParameterCode{3, 2});
    ASSERT_NE(at, order.end());
    const int written = static_cast<int>(at - order.begin());
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string text;
    };
    const Case cases[] = {
        {"a link to a list of stations that one of them does not answer",
         [&] { Link("1-3"); },
         "Linked: 2 of 3 stations answered (1,3).\nNo answer from 002: these stations are not linked, and reads, "
         "writes and monitors leave them out until the next Link."},
        {"a parameter write that stops part way",
         [&] {
             FaultRule fault;
             fault.kind = FaultKind::NoReply;
             fault.reg = ParameterRegister({3, 2});
             server_->AddFault(fault);
             OnDialog(WriteDialog::kTemplate, [](gui::Dialog& d) {
                 d.SetText(WriteDialog::kStationText, "1");
                 d.Press(gui::IdOk);
             });
             Notice(kTimeOutDialog);
             Ops().OnCommand(cmd::Write);
             server_->ClearFaults();
         },
         "Station 001: the write stopped at 3-02; the drive now holds the first " + std::to_string(written) + " of " +
             std::to_string(kParameterWriteCount) + " parameters, up to " + CodeName(*(at - 1)) + "."},
        {"a printout that the printer does not take",
         [&] {
             host().printTargets.push_back(std::string("/nonexistent-folder/params.pdf"));
             OnDialog(52, [](gui::Dialog& d) { d.Press(gui::IdOk); });
             EXPECT_TRUE(frame_->Click(cmd::Print));
         },
         "Nothing was printed: the printer, or the file it prints into, could not be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host().messages.clear();
        Answer(gui::Answer::Ok);
        c.act();
        ASSERT_FALSE(host().messages.empty());
        EXPECT_EQ(host().messages.back().text, c.text);
        EXPECT_TRUE(host().answers.empty());
        EXPECT_TRUE(host().dialogSteps.empty());
    }
}

TEST_F(DriveOperationsTest, ParameterWriteRefusesAnotherModel) {
    StartBus({1}, DriveIdentity{201, 230, false});
    Start();
    NewDocument(DocumentKind::InverterParameters);
    TheDocument().params.set.Row({15, 0}).setting = 202;
    const std::uint16_t before = DriveRegister(1, ParameterRegister({1, 0}));
    TheDocument().params.set.Row({1, 0}).setting = before + 1;
    Link("1");
    Answer(gui::Answer::Ok);
    Write("1");
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "INV Parameter 15-00: Drive Horsepower Code Error !");
    EXPECT_EQ(DriveRegister(1, ParameterRegister({1, 0})), before);
}

TEST_F(DriveOperationsTest, ParameterWriteRefusesANameplateNoMotorHasBeforeAnyRequest) {
    StartBus({1, 2}, DriveIdentity{201, 230, false});
    Start();
    Link("1-2");
    Read(ReadDialog::kKindParameters);
    ParameterSet& set = TheDocument().params.set;
    set.Row({0, 5}).setting = 0;
    set.Row({0, 2}).setting = 500; // 50.0 A on a drive of 4.5 A
    set.Row({1, 0}).setting = DriveRegister(1, ParameterRegister({1, 0})) == 3 ? 2 : 3;
    const int handled = server_->RequestsHandled();
    host().messages.clear();
    Answer(gui::Answer::Ok);
    Ops().OnCommand(cmd::Write); // no station is asked for: nothing would be written
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text,
              "0-02 Motor Rated Current (Amps AC): 50.0 is not a value a motor has; enter 0.1 to 13.5.\n"
              "0-05 Motor Rated Frequency (Hz): 0.0 is not a value a motor has; enter 0.1 to 650.0.\n\n"
              "Nothing was written to any drive.");
    EXPECT_EQ(server_->RequestsHandled(), handled);
}

TEST_F(DriveOperationsTest, OldDriveAsksAboutAnOverRangeSetting) {
    StartBus({1}, DriveIdentity{201, 220, false});
    Start();
    SetDriveRegister(1, ParameterRegister({3, 11}), 250);
    Link("1");
    Answer(gui::Answer::No);
    Read(ReadDialog::kKindParameters);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text.rfind("VELDRIX module is old version!", 0), 0u);
    EXPECT_EQ(TheDocument().params.set.Row({3, 11}).setting, 50);
}

#ifdef KELMORA_GUI_BACKEND_qt
// Every password field shows its masked digits in the middle, as the templates have them.
TEST_F(DriveOperationsTest, PasswordFieldsShowTheirDigitsCentred) {
    MyFrame& frame = Start();
    PASSDialog ask(&frame, PASSDialog::kAskTemplate);
    PASSDialog confirm(&frame, PASSDialog::kConfirmTemplate);
    WRITEPASSDialog change(&frame, 1234);
    const struct {
        gui::Dialog* dialog;
        std::vector<int> fields;
    } cases[] = {{&ask, {PASSDialog::kField}},
                 {&confirm, {PASSDialog::kField}},
                 {&change, {WRITEPASSDialog::kOld, WRITEPASSDialog::kNew}}};
    for (const auto& c : cases) {
        c.dialog->Create();
        const QList<QLineEdit*> edits = c.dialog->Impl()->widget->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), static_cast<qsizetype>(c.fields.size()));
        for (int id : c.fields) c.dialog->SetText(id, "42");
        for (QLineEdit* e : edits) {
            EXPECT_TRUE(e->alignment() & Qt::AlignHCenter);
            EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        }
        Grab(*c.dialog, "password_fields_" + std::to_string(&c - cases));
        c.dialog->Destroy();
    }
}
#endif

TEST_F(DriveOperationsTest, PasswordGuardsTheLadderReadAndIsSetAndCleared) {
    StartBus();
    Start();
    LoadIntoDrive(1, SampleProgram());
    NewDocument(DocumentKind::PlcLadder);
    Link("1");

    // None yet: the field says what it is, and the password is typed twice; entries that differ
    // set nothing.
    for (const char* again : {"1243", "1234"}) {
        SCOPED_TRACE(again);
        OnDialog(StationSelectDialog::kTemplate, [](gui::Dialog& d) {
            EXPECT_EQ(d.CaptionText(), "Select Station (Set Password)");
            d.Press(gui::IdOk);
        });
        OnDialog(PASSDialog::kAskTemplate, [](gui::Dialog& d) {
            EXPECT_EQ(d.GetText(PASSDialog::kFieldLabel), "Password:");
            d.SetText(PASSDialog::kField, "1234");
            d.Press(gui::IdOk);
        });
        Password(PASSDialog::kConfirmTemplate, again);
        const bool same = std::string(again) == "1234";
        if (!same) Answer(gui::Answer::Ok);
        host().messages.clear();
        Ops().OnCommand(cmd::PasswordSet);
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(DriveRegister(1, kRegPassword), same ? 1234 : 0);
        if (same) {
            EXPECT_TRUE(host().messages.empty());
            EXPECT_EQ(Pane(PaneLine), "Station 001: the password is set.");
        } else {
            ASSERT_EQ(host().messages.size(), 1u);
            EXPECT_EQ(host().messages[0].text, "The two entries differ: the password was not set.");
        }
    }
    host().messages.clear();

    // A wrong password reads nothing.
    Answer(gui::Answer::Ok);
    Read(ReadDialog::kKindLadder, [&] { Password(PASSDialog::kAskTemplate, "4321"); });
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Password Error!!");
    EXPECT_EQ(TheDocument().program.lines[0][0], kBlank);

    // Changing it needs the old one and a matching confirmation.
    OnDialog(StationSelectDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    OnDialog(WRITEPASSDialog::kTemplate, [this](gui::Dialog& d) {
        Answer(gui::Answer::Ok);
        d.SetText(WRITEPASSDialog::kOld, "1111");
        d.Press(gui::IdOk);  // wrong old password: the dialog stays
        d.SetText(WRITEPASSDialog::kOld, "1234");
        d.SetText(WRITEPASSDialog::kNew, "0");
        d.Press(gui::IdOk);  // no new password: stays, field emptied
        EXPECT_EQ(d.GetText(WRITEPASSDialog::kNew), "");
        d.SetText(WRITEPASSDialog::kNew, "77");
        d.Press(gui::IdOk);
    });
    Password(PASSDialog::kConfirmTemplate, "78");
    Answer(gui::Answer::Ok);
    Ops().OnCommand(cmd::PasswordSet);
    EXPECT_EQ(DriveRegister(1, kRegPassword), 1234);
    ASSERT_EQ(host().messages.size(), 3u);
    EXPECT_EQ(host().messages[2].text, "The two entries differ: the password was not set.");

    // The right one lets the read through.
    Read(ReadDialog::kKindLadder, [&] { Password(PASSDialog::kAskTemplate, "1234"); });
    EXPECT_EQ(TheDocument().program.lines[0][0], 'I');

    // Clear: the password is asked for, then 0 is written.
    OnDialog(StationSelectDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    Password(PASSDialog::kAskTemplate, "1234");
    Ops().OnCommand(cmd::PasswordClear);
    EXPECT_EQ(DriveRegister(1, kRegPassword), 0);
    EXPECT_EQ(Pane(PaneLine), "Station 001: the password is cleared.");
    // Clearing again does nothing and shows nothing.
    const std::size_t shown = host().messages.size();
    OnDialog(StationSelectDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    Ops().OnCommand(cmd::PasswordClear);
    EXPECT_EQ(host().messages.size(), shown);
    EXPECT_TRUE(host().dialogSteps.empty());
}

TEST_F(DriveOperationsTest, WriteToAListPassesOverStationsThatMissedTheLinkProbe) {
    StartBus({3});
    Start();
    NewDocument(DocumentKind::PlcLadder);
    TheDocument().program = SampleProgram();
    Answer(gui::Answer::Ok); // station 5 did not answer
    Link("3,5");
    ASSERT_TRUE(Ops().Linked());
    host().messages.clear();
    // Station 5 would time out and ask whether to go on; it is not tried at all, and the summary
    // says so.
    Answer(gui::Answer::Ok);
    Write("3,5");
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].caption, "Write Summary");
    EXPECT_EQ(host().messages[0].text,
              "Write to 2 stations: 1 written, 1 not written.\nWritten: 003\nNot written: 005 (did not answer the link)");
    host().messages.clear();
    EXPECT_EQ(Ops().CurrentStation(), 3);
    LadderProgram inDrive;
    server_->WithBus([&](DriveBus& bus) { inDrive = bus.Station(3)->Program(); });
    EXPECT_EQ(inDrive.lines[0].bytes, TheDocument().program.lines[0].bytes);

    // Only stations that missed it: the user hears so, and nothing goes on the line.
    const int handled = server_->RequestsHandled();
    Answer(gui::Answer::Ok);
    Write("5");
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "No station of the write answered the link (005).\nNothing was written.");
    EXPECT_EQ(host().messages[0].caption, "Write Message");
    EXPECT_EQ(server_->RequestsHandled(), handled);
    EXPECT_FALSE(Client().State().busy);
}

TEST_F(DriveOperationsTest, MonitorChoiceSetsTheStations) {
    Start();
    StationList stations;
    {
        MonitorSELDialog dialog(frame_, stations, 9, true);
        OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) {
            EXPECT_TRUE(d.IsChecked(MonitorSELDialog::kSingle));
            EXPECT_TRUE(d.IsChecked(MonitorSELDialog::kLadder));
            EXPECT_EQ(d.ComboSelection(MonitorSELDialog::kStation), 8);
            EXPECT_FALSE(d.IsEnabled(MonitorSELDialog::kStationText));
            EXPECT_EQ(d.GetText(MonitorSELDialog::kStationText), "1-254");
            d.Press(gui::IdOk);
        });
        ASSERT_EQ(dialog.Execute(), gui::IdOk);
        EXPECT_EQ(dialog.Result(), MonitorSELDialog::Choice::LadderProgram);
        EXPECT_EQ(stations.count, 1);
        EXPECT_EQ(stations[0], 9);
    }
    {
        MonitorSELDialog dialog(frame_, stations, 9, false);
        OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) {
            EXPECT_TRUE(d.IsChecked(MonitorSELDialog::kInverterStatus));
            d.Press(MonitorSELDialog::kAll);
            EXPECT_FALSE(d.IsEnabled(MonitorSELDialog::kInverterStatus));
            EXPECT_FALSE(d.IsChecked(MonitorSELDialog::kInverterStatus));
            d.SetText(MonitorSELDialog::kStationText, "");
            d.Press(gui::IdOk);
        });
        ASSERT_EQ(dialog.Execute(), gui::IdOk);
        EXPECT_EQ(dialog.Result(), MonitorSELDialog::Choice::SeveralStations);
        EXPECT_EQ(stations.count, 254);  // an empty field means every station
    }
}

TEST_F(DriveOperationsTest, StationTitlesAreKeptPerStationUntilOk) {
    Start();
    NewDocument(DocumentKind::InverterParameters);
    const auto edit = [](gui::Dialog& d) {
        d.Type(StationDesc::kText, "Pump");
        d.ComboSelect(StationDesc::kStation, 4);
        d.OnChange(StationDesc::kStation);
        EXPECT_EQ(d.GetText(StationDesc::kText), "");
        d.Type(StationDesc::kText, "Fan");
        d.ComboSelect(StationDesc::kStation, 0);
        d.OnChange(StationDesc::kStation);
        EXPECT_EQ(d.GetText(StationDesc::kText), "Pump");
    };
    OnDialog(StationDesc::kTemplate, [&](gui::Dialog& d) {
        edit(d);
        d.Press(gui::IdCancel);
    });
    Ops().OnCommand(cmd::StationTitle);
    EXPECT_EQ(TheDocument().params.stationDescriptions[1], "");
    EXPECT_FALSE(TheDocument().header.modified);
    OnDialog(StationDesc::kTemplate, [&](gui::Dialog& d) {
        edit(d);
        d.Press(gui::IdOk);
    });
    Ops().OnCommand(cmd::StationTitle);
    EXPECT_EQ(TheDocument().params.stationDescriptions[1], "Pump");
    EXPECT_EQ(TheDocument().params.stationDescriptions[5], "Fan");
    EXPECT_TRUE(TheDocument().header.modified);
}

TEST_F(DriveOperationsTest, ParameterWriteToSeveralStationsAsksAfterATimeOut) {
    StartBus({1, 2}, DriveIdentity{201, 230, false});
    Start();
    NewDocument(DocumentKind::InverterParameters);
    Link("1");
    Read(ReadDialog::kKindParameters);
    ParameterSet& set = TheDocument().params.set;
    const std::uint16_t before = DriveRegister(2, ParameterRegister({1, 0}));
    set.Row({1, 0}).setting = before == 0 ? 1 : before - 1;
    // Station 1 falls silent; Continue goes on to station 2, Abort would stop.
    FaultRule silent;
    silent.kind = FaultKind::NoReply;
    silent.station = 1;
    server_->AddFault(silent);
    OnDialog(WriteDialog::kTemplate, [](gui::Dialog& d) {
        d.SetText(WriteDialog::kStationText, "1,2");
        d.Press(gui::IdOk);
    });
    OnDialog(53, [](gui::Dialog& d) { d.Press(1); });
    const auto summary = [&](const std::string& text) {
        ASSERT_FALSE(host().messages.empty());
        EXPECT_EQ(host().messages.back().caption, "Write Summary");
        EXPECT_EQ(host().messages.back().text, text);
        host().messages.clear();
    };
    Answer(gui::Answer::Ok);
    Ops().OnCommand(cmd::Write);
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_EQ(DriveRegister(2, ParameterRegister({1, 0})), set.Row({1, 0}).setting);
    EXPECT_EQ(Ops().CurrentStation(), 2);
    summary("Write to 2 stations: 1 written, 1 not written.\nWritten: 002\nNot written: 001 (no answer)");

    // Abort after the same time-out leaves station 2 alone.
    set.Row({1, 0}).setting = before;
    OnDialog(WriteDialog::kTemplate, [](gui::Dialog& d) {
        d.SetText(WriteDialog::kStationText, "1,2");
        d.Press(gui::IdOk);
    });
    OnDialog(53, [](gui::Dialog& d) { d.Press(3); });
    Answer(gui::Answer::Ok);
    Ops().OnCommand(cmd::Write);
    EXPECT_NE(DriveRegister(2, ParameterRegister({1, 0})), before);
    summary("Write to 2 stations: 0 written, 2 not written.\nNot written: 001 (no answer), 002 (not reached)");
    // Station 1 failed: the current station stays the one that answered before.
    EXPECT_EQ(Ops().CurrentStation(), 2);
    EXPECT_EQ(Pane(PaneStation), "Linking   002");

    // A write that ends at a silent station leaves the current station where it was.
    server_->ClearFaults();
    Ops().Unlink();
    Link("2");
    OnDialog(WriteDialog::kTemplate, [](gui::Dialog& d) {
        d.SetText(WriteDialog::kStationText, "2,4");
        d.Press(gui::IdOk);
    });
    OnDialog(53, [](gui::Dialog& d) { d.Press(1); });
    Answer(gui::Answer::Ok);
    Ops().OnCommand(cmd::Write);
    EXPECT_TRUE(host().dialogSteps.empty());
    summary("Write to 2 stations: 1 written, 1 not written.\nWritten: 002\nNot written: 004 (no answer)");
    EXPECT_EQ(Ops().CurrentStation(), 2);
    EXPECT_EQ(Pane(PaneStation), "Linking   002");
}

TEST_F(DriveOperationsTest, PasswordFieldTakesFourDigitsOnly) {
    Start();
    PASSDialog dialog(frame_, PASSDialog::kAskTemplate);
    OnDialog(PASSDialog::kAskTemplate, [](gui::Dialog& d) {
        d.Type(PASSDialog::kField, "12345");
        EXPECT_EQ(d.GetText(PASSDialog::kField), "1234");
        d.Type(PASSDialog::kField, "12a");
        EXPECT_NE(d.GetText(PASSDialog::kField), "12a");
        d.SetText(PASSDialog::kField, "0");
        d.Press(gui::IdOk);  // refused: no password
        EXPECT_EQ(d.GetText(PASSDialog::kField), "");
        d.Press(gui::IdOk);
        d.SetText(PASSDialog::kField, "0042");
        d.Press(gui::IdOk);
    });
    ASSERT_EQ(dialog.Execute(), gui::IdOk);
    EXPECT_EQ(dialog.Password(), 42);
}

TEST_F(DriveOperationsTest, MonitorChoiceSwitchesTheDocumentToItsKind) {
    StartBus();
    Start();
    NewDocument(DocumentKind::InverterParameters);
    TheDocument().header.fileName = "pump.vdx";
    TheDocument().hasFile = true;
    Link("1");
    SetDriveRegister(1, ParameterRegister({1, 0}), 3);
    ShellState& s = Client().State();
    const auto choose = [&](bool ladder) {
        OnDialog(MonitorSELDialog::kTemplate, [ladder](gui::Dialog& d) {
            d.SetCheck(MonitorSELDialog::kLadder, ladder);
            d.SetCheck(MonitorSELDialog::kInverterStatus, !ladder);
            d.Press(gui::IdOk);
        });
    };

    // Unsaved parameters: Cancel in the save question keeps them, and no monitor starts.
    TheDocument().header.modified = true;
    choose(true);
    Answer(gui::Answer::Cancel);
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save ?");
    EXPECT_FALSE(s.IsLadder());
    EXPECT_FALSE(s.monitorMode);
    EXPECT_EQ(TheDocument().header.fileName, "pump.vdx");

    // No: the document becomes a ladder of its own and the ladder monitor starts.
    host().messages.clear();
    choose(true);
    Answer(gui::Answer::No);
    Answer(gui::Answer::No);  // the program is not read
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    ASSERT_EQ(host().messages.size(), 2u);
    EXPECT_EQ(host().messages[1].text, "Do You Want To Read Program From Module ?");
    EXPECT_TRUE(s.IsLadder());
    EXPECT_TRUE(s.monitorMode);
    EXPECT_EQ(TheDocument().header.fileName, "None.plc");
    EXPECT_EQ(Pane(PaneFile), "None.plc");
    EXPECT_FALSE(TheDocument().hasFile);
    EXPECT_FALSE(TheDocument().header.modified);
    ASSERT_TRUE(frame_->Click(cmd::Monitor));  // stops it
    ASSERT_FALSE(s.monitorMode);

    // From the ladder, the inverter status: a parameter document with the station monitor.
    host().messages.clear();
    choose(false);
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    EXPECT_TRUE(host().dialogSteps.empty());
    EXPECT_TRUE(host().messages.empty());
    EXPECT_FALSE(s.IsLadder());
    EXPECT_TRUE(s.monitorMode);
    EXPECT_EQ(TheDocument().header.fileName, "None.vdx");
    ASSERT_NE(Client().Online().StationDialog(), nullptr);
    Client().Online().StationDialog()->Press(gui::IdCancel);
    EXPECT_FALSE(s.monitorMode);
}

TEST_F(DriveOperationsTest, MonitorsYesReadsTheDrivesProgramFirstAndNeedsTheRead) {
    StartBus();
    Start();
    const LadderProgram sample = SampleProgram();
    LoadIntoDrive(1, sample);
    NewDocument(DocumentKind::PlcLadder);
    Link("1");
    SetDriveRegister(1, ParameterRegister({1, 0}), 3);
    ShellState& s = Client().State();
    struct Case {
        const char* name;
        bool ok;         // OK in the Read dialog
        bool silent;     // the drive stops answering in the ladder blocks
        bool monitors;
    };
    const Case cases[] = {
        {"cancelled", false, false, false},
        {"the read times out", true, true, false},
        {"read", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_->ClearFaults();
        if (c.silent) {
            FaultRule fault;
            fault.kind = FaultKind::NoReply;
            fault.reg = kRegLadderBlocks + 2 * kLadderBlockWords;
            server_->AddFault(fault);
        }
        host().messages.clear();
        OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
        Answer(gui::Answer::Yes);
        OnDialog(ReadDialog::kTemplate, [&c](gui::Dialog& d) {
            // Only the ladder can be read here, and its edit mode is not the read's to change.
            EXPECT_EQ(d.ComboSelection(ReadDialog::kKind), ReadDialog::kKindLadder);
            EXPECT_FALSE(d.IsEnabled(ReadDialog::kKind));
            EXPECT_FALSE(d.IsEnabled(ReadDialog::kOnlineEdit));
            d.Press(c.ok ? gui::IdOk : gui::IdCancel);
        });
        if (c.silent) Notice(kTimeOutDialog);
        ASSERT_TRUE(frame_->Click(cmd::Monitor));
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(host().messages.size(), 1u);
        EXPECT_EQ(s.monitorMode, c.monitors);
        EXPECT_EQ(TheDocument().program.lines[0].bytes == sample.lines[0].bytes, c.monitors);
        EXPECT_FALSE(s.busy);
    }
    server_->ClearFaults();
}

TEST_F(DriveOperationsTest, MonitorReadRequestReadsTheOpenKindWithoutTheDialog) {
    StartBus({4});
    Start();
    const LadderProgram sample = SampleProgram();
    LoadIntoDrive(4, sample);
    NewDocument(DocumentKind::PlcLadder);
    Link("4");
    Client().State().monitorMode = true;
    // An unscripted Read dialog would fail the test: the monitor reads without asking.
    Client().OnUser(1, kFamilyClient);
    EXPECT_EQ(TheDocument().program.lines[3].bytes, sample.lines[3].bytes);
    Client().State().monitorMode = false;
}

} // namespace
