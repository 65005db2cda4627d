// The input, analog and encoder tools as a person uses them beside a running simulation: what they
// show, what their buttons set in the live stores, and how they open and close.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/type_dialog.h"
#include "ladder/simulation_run.h"
#include "ladder/ui/my_edit_child.h"
#include "ops/online_state.h"
#include "support/gui_test.h"
#include "tools/inverter_status_text.h"
#include "tools/sim_tool_values.h"
#include "tools/ui/inv_status_list.h"
#include "tools/ui/sim_ana_in_dialog.h"
#include "tools/ui/sim_enc_in_dialog.h"
#include "tools/ui/sim_in_dialog.h"
#include "tools/ui/tool_windows.h"

#include <string>
#include <vector>

namespace {

class SimToolsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        TheDocument() = AppDocument{};
        TheOnlineState() = OnlineState{};
        frame_ = &StartApp().Frame();
        NewLadder();
    }
    void NewLadder() {
        OnDialog(TypeDialog::kTemplate, [](gui::Dialog& d) {
            d.ComboSelect(TypeDialog::kKind, 1);
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::New));
    }
    void StartSimulator() { ASSERT_TRUE(frame_->Click(cmd::Simulator)); }
    MyEditClient& Client() { return frame_->Client(); }
    ToolWindows& Tools() { return Client().Docs().Window()->Tools(); }
    AnalogSources& Analog() { return TheDocument().analog; }
    SimAnaInDialog& AnalogTool() { return *Tools().AnalogTool(); }
    SimEncInDialog& EncoderTool() { return *Tools().EncoderTool(); }
    void Press(gui::Dialog& d, int id, int times = 1) {
        for (int i = 0; i < times; ++i) d.Press(id);
    }
    // Channel (1..7) and unit (0..3) chosen in the analog tool as a person does.
    void Choose(int channel, int unit = -1) {
        SimAnaInDialog& d = AnalogTool();
        d.ComboSelect(SimAnaInDialog::kChannel, channel - 1);
        d.OnChange(SimAnaInDialog::kChannel);
        if (unit >= 0) {
            d.ComboSelect(SimAnaInDialog::kUnit, unit);
            d.OnChange(SimAnaInDialog::kUnit);
        }
    }

    MyFrame* frame_ = nullptr;
};

TEST_F(SimToolsTest, InputToolSwitchesSignalsAndMarksThem) {
    StartSimulator();
    SimInDialog* tool = Tools().InputTool();
    ASSERT_NE(tool, nullptr);
    // Every signal starts off: "x" pressed, "o" not; all inputs usable in the simulator.
    for (int s = 0; s < kToolInputs + kToolRelays; ++s) {
        EXPECT_FALSE(tool->IsChecked(SimInDialog::OnBox(s))) << s;
        EXPECT_TRUE(tool->IsChecked(SimInDialog::OffBox(s))) << s;
    }
    EXPECT_TRUE(tool->IsEnabled(SimInDialog::OnBox(0)));

    tool->Press(103); // I3 on
    tool->Press(134); // MA on
    LiveStatus& live = TheDocument().live;
    EXPECT_EQ(live.inputStatus[3], 1);
    EXPECT_EQ(live.relayStatus[10], 1);
    EXPECT_TRUE(tool->IsChecked(103));
    EXPECT_FALSE(tool->IsChecked(121));
    const OnlineState& online = TheOnlineState();
    EXPECT_TRUE(online.inputChanged[3]);
    EXPECT_TRUE(online.relayChanged[10]);
    EXPECT_FALSE(online.inputChanged[1]);
    // What the monitor would force: I3 in bit 10, MA in bit 1 (M9 is bit 0).
    EXPECT_EQ(ForcedInputWord(live.inputStatus), 1u << 10);
    EXPECT_EQ(ForcedRelayWord(live.relayStatus), 1u << 1);

    // Pressing "o" again keeps the signal on; "x" switches it off.
    tool->Press(103);
    EXPECT_EQ(live.inputStatus[3], 1);
    EXPECT_TRUE(tool->IsChecked(103));
    tool->Press(121);
    EXPECT_EQ(live.inputStatus[3], 0);
    EXPECT_FALSE(tool->IsChecked(103));
    EXPECT_TRUE(tool->IsChecked(121));
}

TEST_F(SimToolsTest, ForcingWordsPlaceEverySignal) {
    for (int i = 1; i <= kToolInputs; ++i) {
        LiveStatus live{};
        live.inputStatus[static_cast<std::size_t>(i)] = 1;
        EXPECT_EQ(ForcedInputWord(live.inputStatus), 1u << (7 + i)) << "I" << i;
    }
    for (int m = 1; m <= kToolRelays; ++m) {
        LiveStatus live{};
        live.relayStatus[static_cast<std::size_t>(m)] = 1;
        EXPECT_EQ(ForcedRelayWord(live.relayStatus), m <= 8 ? 1u << (7 + m) : 1u << (m - 9)) << "M" << m;
    }
}

TEST_F(SimToolsTest, InputToolInMonitorModeEnablesOnlyThePlcInputs) {
    ShellState& s = Client().State();
    s.monitorMode = true; // as the monitor leaves it
    TheOnlineState().plcInput[3] = true;
    TheDocument().live.relayStatus[2] = 1;
    Client().NotifyDocument(56);
    SimInDialog* tool = Tools().InputTool();
    ASSERT_NE(tool, nullptr);
    for (int i = 0; i < kToolInputs; ++i) {
        EXPECT_EQ(tool->IsEnabled(SimInDialog::OnBox(i)), i == 2) << "I" << i + 1;
        EXPECT_EQ(tool->IsEnabled(SimInDialog::OffBox(i)), i == 2) << "I" << i + 1;
    }
    EXPECT_TRUE(tool->IsEnabled(SimInDialog::OnBox(kToolInputs)));
    EXPECT_TRUE(tool->IsChecked(126)); // M2 shown on
    // The drive hands I5 to the PLC as well: the next refresh follows.
    TheOnlineState().plcInput[5] = true;
    tool->Refresh();
    EXPECT_TRUE(tool->IsEnabled(105));
    s.monitorMode = false;
    tool->Refresh();
    EXPECT_TRUE(tool->IsEnabled(101));
}

TEST_F(SimToolsTest, AnalogToolSetUpAndUnits) {
    StartSimulator();
    SimAnaInDialog& d = AnalogTool();
    EXPECT_EQ(d.ComboCount(SimAnaInDialog::kChannel), 7);
    EXPECT_EQ(d.ComboItem(SimAnaInDialog::kUnit, 2), "Freq.");
    EXPECT_EQ(d.ComboSelection(SimAnaInDialog::kChannel), 0);
    EXPECT_FALSE(d.IsEnabled(SimAnaInDialog::kUnit));
    EXPECT_EQ(d.GetText(SimAnaInDialog::kValue), "000.00");
    EXPECT_EQ(d.GetText(SimAnaInDialog::kUnitText), "Hz");
    EXPECT_EQ(d.GetText(SimAnaInDialog::kCaret), "^     ");

    struct Case {
        int channel, unit;
        const char* value;
        const char* unitText;
        bool unitsEnabled;
    };
    Analog().v6 = 123;
    Analog().v7 = 20000;
    SetAnalogInput(Analog(), 4, 5000);
    const std::vector<Case> cases = {
        {2, -1, "000.00", "Hz", false}, {4, 0, "005.0", "V", true},   {4, 1, "010.0", "mA", true},
        {4, 2, "325.00", "Hz", true},   {4, 3, "0500", "", true},     {6, -1, "001.2", "A", false},
        {7, -1, "200.0", "%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.unit));
        Choose(c.channel, c.unit);
        EXPECT_EQ(d.GetText(SimAnaInDialog::kValue), c.value);
        EXPECT_EQ(d.GetText(SimAnaInDialog::kUnitText), c.unitText);
        EXPECT_EQ(d.IsEnabled(SimAnaInDialog::kUnit), c.unitsEnabled);
        EXPECT_EQ(d.Caret(), 0);
    }
}

TEST_F(SimToolsTest, AnalogToolStepsDigitsWithinBounds) {
    StartSimulator();
    SimAnaInDialog& d = AnalogTool();
    // Channel 1 at 649.99 Hz: "+" on the tens gives 659.99, held at 650.00.
    Analog().v1 = 64999;
    Choose(1);
    Press(d, SimAnaInDialog::kRight);
    EXPECT_EQ(d.GetText(SimAnaInDialog::kCaret), " ^    ");
    Press(d, SimAnaInDialog::kPlus);
    EXPECT_EQ(Analog().v1, 65000);
    EXPECT_EQ(d.GetText(SimAnaInDialog::kValue), "650.00");
    // "-" only when the step fits.
    Analog().v1 = 500;
    Choose(1);
    Press(d, SimAnaInDialog::kMinus); // step 10000
    EXPECT_EQ(Analog().v1, 500);
    Press(d, SimAnaInDialog::kRight, 2); // step 100
    Press(d, SimAnaInDialog::kMinus);
    EXPECT_EQ(Analog().v1, 400);

    // Channel 3 at 10.0 V: "+" stays at 10.0 V; in Amp. that is 20.0 mA.
    SetAnalogInput(Analog(), 3, 10000);
    Choose(3, 0);
    EXPECT_EQ(d.GetText(SimAnaInDialog::kValue), "010.0");
    Press(d, SimAnaInDialog::kRight, 2);
    Press(d, SimAnaInDialog::kPlus);
    EXPECT_EQ(d.GetText(SimAnaInDialog::kValue), "010.0");
    Choose(3, 1);
    EXPECT_EQ(d.GetText(SimAnaInDialog::kValue), "020.0");

    // Editing one view moves the others with the full-scale value.
    SetAnalogInput(Analog(), 5, 0);
    Choose(5, 0);
    Press(d, SimAnaInDialog::kRight, 3); // tenths of a volt: step 10
    EXPECT_EQ(d.GetText(SimAnaInDialog::kCaret), "    ^ ");
    Press(d, SimAnaInDialog::kPlus, 5); // 0.5 V
    EXPECT_EQ(Analog().v5[0], 50);
    EXPECT_EQ(Analog().v5[3], 500);
    EXPECT_EQ(Analog().v5[1], 100);
    EXPECT_EQ(Analog().v5[2], 3250);
    // The caret wraps after the last digit shown: four digits here.
    Press(d, SimAnaInDialog::kRight);
    EXPECT_EQ(d.Caret(), 0);

    // Amp. never falls below 4 through "-".
    Choose(5, 1);
    Press(d, SimAnaInDialog::kRight, 3);
    Press(d, SimAnaInDialog::kMinus, 20);
    EXPECT_EQ(Analog().v5[1], 4);
    EXPECT_EQ(Analog().v5[3], 20);

    // Scale shows four digits with its own caret.
    Choose(5, 3);
    Press(d, SimAnaInDialog::kRight, 3);
    EXPECT_EQ(d.GetText(SimAnaInDialog::kCaret), "   ^  ");
}

TEST_F(SimToolsTest, CaretTexts) {
    const std::vector<std::string> five = {"^     ", " ^    ", "  ^   ", "    ^ ", "     ^"};
    const std::vector<std::string> scale = {"^     ", " ^    ", "  ^   ", "   ^  "};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(AnalogCaretText(c, 1, AnalogUnit::Volt), five[static_cast<std::size_t>(c)]);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(AnalogCaretText(c, 3, AnalogUnit::Scale), scale[static_cast<std::size_t>(c)]);
    const std::vector<std::string> encoder = {" ^     ", "  ^    ", "   ^   ", "    ^  ", "     ^ "};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(EncoderCaretText(c), encoder[static_cast<std::size_t>(c)]);
}

TEST_F(SimToolsTest, EncoderToolStepsAndSetsPulses) {
    StartSimulator();
    SimEncInDialog& d = EncoderTool();
    EXPECT_EQ(d.GetText(SimEncInDialog::kValue), " 00000");
    EXPECT_EQ(d.GetText(SimEncInDialog::kCaret), "     ^ ");
    // Five below the top, ten presses on the last digit end at 65535.
    Press(d, SimEncInDialog::kRight, 1); // wraps to 0
    EXPECT_EQ(d.Caret(), 0);
    Press(d, SimEncInDialog::kPlus, 6);   // 60000
    Press(d, SimEncInDialog::kRight);
    Press(d, SimEncInDialog::kPlus, 5);   // 65000
    Press(d, SimEncInDialog::kRight);
    Press(d, SimEncInDialog::kPlus, 5);   // 65500
    Press(d, SimEncInDialog::kRight);
    Press(d, SimEncInDialog::kPlus, 3);   // 65530
    Press(d, SimEncInDialog::kRight);
    EXPECT_EQ(d.GetText(SimEncInDialog::kValue), " 65530");
    Press(d, SimEncInDialog::kPlus, 10);
    EXPECT_EQ(Tools().EncoderStepValue(), 65535);
    Press(d, SimEncInDialog::kRight, 1);
    Press(d, SimEncInDialog::kPlus);      // held at the top
    EXPECT_EQ(Tools().EncoderStepValue(), 65535);

    // "-" only when the step fits: 5 with the caret on the tens stays 5.
    EXPECT_EQ(EncoderStep(5, 3, false), 5);
    EXPECT_EQ(EncoderStep(5, 4, false), 4);

    // "Set" adds E to the pending pulses of H1..H4, each time.
    Press(d, SimEncInDialog::kSet, 2);
    for (int h = 1; h <= 4; ++h) EXPECT_EQ(TheDocument().pulses.pulses[static_cast<std::size_t>(h)], 2 * 65535);
}

// The document turned to parameters and back in simulator mode: every simulation tool goes with
// the ladder and comes back with it.
TEST_F(SimToolsTest, ToolsComeBackWhenTheDocumentTurnsBackToALadder) {
    StartSimulator();
    ShellState& s = Client().State();
    ASSERT_TRUE(s.view.inputTool && s.view.analogTool && s.view.encoderTool);
    ASSERT_TRUE(Client().Docs().SwitchKind(DocumentKind::InverterParameters, false));
    EXPECT_FALSE(s.view.inputTool || s.view.analogTool || s.view.encoderTool);
    ASSERT_TRUE(Client().Docs().SwitchKind(DocumentKind::PlcLadder, false));
    EXPECT_TRUE(s.view.inputTool);
    EXPECT_TRUE(s.view.inverterStatus);
    EXPECT_TRUE(s.view.analogTool);
    EXPECT_TRUE(s.view.encoderTool);
    EXPECT_NE(Tools().AnalogTool(), nullptr);
    EXPECT_NE(Tools().EncoderTool(), nullptr);
}

TEST_F(SimToolsTest, ToolsCloseAndReopenFromTheViewMenu) {
    StartSimulator();
    ShellState& s = Client().State();
    Press(EncoderTool(), SimEncInDialog::kMinus); // nothing below 0
    Press(EncoderTool(), SimEncInDialog::kPlus);
    ASSERT_EQ(Tools().EncoderStepValue(), 1);

    // Escape or the close box close a tool and clear its mark.
    Tools().InputTool()->Press(gui::IdCancel);
    Tools().AnalogTool()->Press(gui::IdCancel);
    Tools().EncoderTool()->Press(gui::IdCancel);
    EXPECT_FALSE(s.view.inputTool);
    EXPECT_FALSE(s.view.analogTool);
    EXPECT_FALSE(s.view.encoderTool);
    EXPECT_EQ(Tools().InputTool(), nullptr);

    for (int id : {cmd::InputTool, cmd::AnalogTool, cmd::EncoderTool}) ASSERT_TRUE(frame_->Click(id));
    EXPECT_TRUE(s.view.inputTool);
    EXPECT_TRUE(s.view.analogTool);
    EXPECT_TRUE(s.view.encoderTool);
    // E stayed with the document window.
    EXPECT_EQ(EncoderTool().GetText(SimEncInDialog::kValue), " 00001");
    // The menu closes them again.
    for (int id : {cmd::InputTool, cmd::AnalogTool, cmd::EncoderTool}) ASSERT_TRUE(frame_->Click(id));
    EXPECT_FALSE(s.view.inputTool || s.view.analogTool || s.view.encoderTool);

    // A new document brings E and the pending pulses back to 0.
    TheDocument().pulses.pulses[2] = 7;
    ASSERT_TRUE(frame_->Click(cmd::Simulator)); // leave the simulator first
    NewLadder();
    EXPECT_EQ(Tools().EncoderStepValue(), 0);
    EXPECT_EQ(TheDocument().pulses.pulses[2], 0);
}

TEST_F(SimToolsTest, StatusViewShowsTheMonitoredValues) {
    StartSimulator();
    INVStatusList* view = Tools().StatusView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Client().State().view.inverterStatus);
    EXPECT_EQ(view->GetText(INVStatusList::kRun), "STOP");
    EXPECT_EQ(view->GetText(INVStatusList::kDirection), "FWD >>");

    OnlineState& online = TheOnlineState();
    online.inverter = {true, true, 3800, 537, 37};
    Analog().v1 = 5;
    Analog().v2 = 6000;
    Analog().v6 = 23;
    Analog().v7 = 1005;
    // The tick refreshes the open view.
    Client().FireTimer(kTimerOnline);
    struct Field {
        int id;
        const char* text;
    };
    for (const Field& f : std::vector<Field>{{INVStatusList::kRun, "TRIPPED"},
                                             {INVStatusList::kDirection, "REV <<"},
                                             {INVStatusList::kSetFrequency, "000.05"},
                                             {INVStatusList::kOutputFrequency, "060.00"},
                                             {INVStatusList::kVoltage, "380.0"},
                                             {INVStatusList::kCurrent, "002.3"},
                                             {INVStatusList::kPower, "874.00"},
                                             {INVStatusList::kTorque, "100.5"},
                                             {INVStatusList::kBus, "537"},
                                             {INVStatusList::kFault, "EFO"}})
        EXPECT_EQ(view->GetText(f.id), f.text) << f.id;
    Grab(*view, "inverter_status");

    EXPECT_TRUE(view->IsAlert(INVStatusList::kRun));
    // A code the drive's table has no text for is still named; without a fault the drive runs.
    online.inverter.faultCode = 6;
    view->Refresh();
    EXPECT_EQ(view->GetText(INVStatusList::kFault), "Fault 6");
    online.inverter.faultCode = 0;
    view->Refresh();
    EXPECT_EQ(view->GetText(INVStatusList::kFault), "");
    EXPECT_EQ(view->GetText(INVStatusList::kRun), "RUN");
    EXPECT_FALSE(view->IsAlert(INVStatusList::kRun));
    EXPECT_EQ(StatusPowerText(2200, 12345), "271590.00");

    // Escape closes it; the View menu opens it again; leaving the simulator closes it.
    view->Press(gui::IdCancel);
    EXPECT_FALSE(Client().State().view.inverterStatus);
    ASSERT_TRUE(frame_->Click(cmd::InverterStatus));
    EXPECT_NE(Tools().StatusView(), nullptr);
    ASSERT_TRUE(frame_->Click(cmd::Simulator));
    EXPECT_EQ(Tools().StatusView(), nullptr);
    EXPECT_FALSE(Client().State().view.inverterStatus);
    online.inverter = {};
}

} // namespace
