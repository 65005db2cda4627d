// A parameter document against a drive of the emulated bus: what the parameter list shows after
// every command that changes the parameters, and that no command replaces unsaved work unasked.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/type_dialog.h"
#include "drive/drive_bus.h"
#include "drive/drive_server.h"
#include "drive/drive_station.h"
#include "gui/keys.h"
#include "ladder/ui/my_edit_child.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
#include "model/text_stream.h"
#include "ops/ui/drive_operations.h"
#include "ops/ui/online_cycle.h"
#include "ops/ui/transfer_dialogs.h"
#include "params/ui/comp_two_file.h"
#include "params/ui/invp_dialog.h"
#include "params/ui/monitor_inv_dialog.h"
#include "params/ui/parameter_list_view.h"
#include "support/gui_test.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSavedDialog = 26, kWriteDoneDialog = 55;

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// One row of the list as the window paints it.
struct ShownRow {
    std::string setting;
    std::string defaults;
    bool operator==(const ShownRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ShownRow& r) {
    return os << "{setting \"" << r.setting << "\", default \"" << r.defaults << "\"}";
}

class ParameterDocumentTest : public GuiTest {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("kelmora_pdoc_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        oldCwd_ = fs::current_path();
        fs::current_path(dir_);  // the program folder, with its recent-file lists
        DriveServerOptions o;
        o.tcp = kTestBusTcp;
        o.stations = {1, 2};
        server_ = std::make_unique<DriveServer>(o);  // model 201 at 60 Hz
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        SetEnv("KELMORA_COM1", server_->DevicePath());
        GuiTest::SetUp();
        TheDocument() = AppDocument{};
    }
    void TearDown() override {
        if (frame_) Client().Drive().Comm().ClosePort();
        server_->Stop();
        UnsetEnv("KELMORA_COM1");
        GuiTest::TearDown();
        fs::current_path(oldCwd_);
        fs::remove_all(dir_);
    }

    MyFrame& Start() {
        frame_ = &StartApp().Frame();
        return *frame_;
    }
    MyEditClient& Client() { return frame_->Client(); }
    AppDocument& Doc() { return TheDocument(); }
    ParameterListView& List() { return *Client().Docs().ParameterList(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Pane(int pane) { return frame_->StatusText(pane); }

    void SetDrive(int station, ParameterCode code, std::uint16_t value) {
        server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Write(ParameterRegister(code), value); });
    }
    std::uint16_t Drive(int station, ParameterCode code) {
        std::uint16_t value = 0;
        server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Read(ParameterRegister(code), value); });
        return value;
    }

    // "Model select": model by name, kind 0 parameters / 1 ladder, frequency 0 = 50 Hz.
    void New(const std::string& model, int kind, int frequency = 0) {
        ScriptModelSelect(model, kind, frequency);
        ASSERT_TRUE(frame_->Click(cmd::New));
    }
    void Link() {
        OnDialog(COMMDialog::kTemplate, [](gui::Dialog& d) {
            d.SetCheck(COMMDialog::kSingle, true);
            d.SetText(COMMDialog::kStationText, "1-2");
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::Link));
        ASSERT_TRUE(Client().State().linked);
    }
    // Operation > Read of a station, parameters (kKindParameters) or the ladder.
    void Read(int station, int kind, bool onlineEdit = false) {
        OnDialog(ReadDialog::kTemplate, [=](gui::Dialog& d) {
            d.ComboSelect(ReadDialog::kStation, station - 1);
            d.ComboSelect(ReadDialog::kKind, kind);
            d.OnChange(ReadDialog::kKind);
            if (kind == ReadDialog::kKindParameters) d.SetCheck(ReadDialog::kOnlineEdit, onlineEdit);
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::Read));
    }
    // The value editor on a code's row; then scripts what follows it.
    void EditSetting(ParameterCode code, const std::string& entry, const std::function<void()>& then = {}) {
        List().OnVScroll(gui::ScrollAction::Track, CodeToPosition(code));
        ASSERT_EQ(List().CodeAt(List().SelectedRow()), code);
        OnDialog(INVPDialog::kTemplate, [entry](gui::Dialog& d) {
            d.Type(INVPDialog::kValue, entry);
            d.Press(gui::IdOk);
        });
        if (then) then();
        frame_->PressKey(gui::vk::Space);
        frame_->ReleaseKey(gui::vk::Space);
    }
    void SaveAs(const std::string& path) {
        host().filePaths.push_back(path);
        ASSERT_TRUE(frame_->Click(cmd::SaveAs));
    }

    // What the window paints for the row of a code: the list is scrolled to it first, as a person
    // would scroll, and read back from the texts drawn in the setting and default columns.
    ShownRow Shown(ParameterCode code) {
        List().OnVScroll(gui::ScrollAction::Track, CodeToPosition(code));
        const std::vector<gui::DrawnText> texts = Client().Docs().Window()->PaintedTexts();
        const int codeX = TitleX(texts, "Code") - 2, defaultX = TitleX(texts, "Default"),
                  settingX = TitleX(texts, "Setting");
        int y = -1;
        for (const gui::DrawnText& t : texts)
            if (t.x == codeX && t.text == CodeText(code)) y = t.y;
        ShownRow row;
        if (y < 0) {
            ADD_FAILURE() << "the list shows no row " << CodeText(code);
            return row;
        }
        for (const gui::DrawnText& t : texts) {
            if (t.y != y) continue;
            if (t.x == settingX) row.setting = Trimmed(t.text);
            if (t.x == defaultX) row.defaults = Trimmed(t.text);
        }
        return row;
    }
    // The codes of the rows the page shows, top to bottom.
    std::vector<std::string> ShownCodes() {
        const std::vector<gui::DrawnText> texts = Client().Docs().Window()->PaintedTexts();
        const int codeX = TitleX(texts, "Code") - 2;
        std::vector<std::string> codes;
        for (const gui::DrawnText& t : texts)
            if (t.x == codeX && t.y > 15 && !Trimmed(t.text).empty()) codes.push_back(t.text);
        return codes;
    }
    // Where the heading of a column stands; the row texts of a column start with it (the codes
    // two pixels before it).
    static int TitleX(const std::vector<gui::DrawnText>& texts, const std::string& title) {
        for (const gui::DrawnText& t : texts)
            if (t.y == 15 && Trimmed(t.text) == title) return t.x;
        ADD_FAILURE() << "no column " << title;
        return -100;
    }

    fs::path dir_, oldCwd_;
    std::unique_ptr<DriveServer> server_;
    MyFrame* frame_ = nullptr;
};

constexpr ParameterCode k000{0, 0}, k005{0, 5}, k300{3, 0}, k302{3, 2}, k1500{15, 0};

// The pane names the edit mode in force: Monitor turns Online Edit off, and an edit afterwards
// stays in the document, as the pane says.
TEST_F(ParameterDocumentTest, TheEditModePaneFollowsTheMonitor) {
    Start();
    New("DRV2-0P5", 0);
    Link();
    Read(1, ReadDialog::kKindParameters, true);
    ASSERT_EQ(Pane(PaneEditMode), "Online Edit");
    OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    ASSERT_NE(Client().Online().StationDialog(), nullptr);
    EXPECT_EQ(Client().State().editMode, EditMode::OfflineEdit);
    EXPECT_EQ(Pane(PaneEditMode), "Offline Edit");
    Client().Online().StationDialog()->Press(gui::IdCancel);
    EXPECT_EQ(Pane(PaneEditMode), "Offline Edit");

    const std::uint16_t before = Drive(1, k302);
    EditSetting(k302, "12.5");  // no write, so no "written" notice either
    EXPECT_EQ(Drive(1, k302), before);
    EXPECT_EQ(Shown(k302).setting, "12.5");
}

TEST_F(ParameterDocumentTest, TheListShowsWhatTheDocumentHoldsAfterEveryPath) {
    Start();
    New("DRV2-0P5", 0);  // model 1205 at 50 Hz
    EXPECT_EQ(Shown(k300), (ShownRow{"50.00", "50/60.00"}));
    EXPECT_EQ(Shown(k1500), (ShownRow{"1205", "1205"}));

    // Read from a 60 Hz drive of model 201 whose 3-00 was changed: its values and its model.
    SetDrive(1, k300, 5530);
    Link();
    Read(1, ReadDialog::kKindParameters);
    EXPECT_EQ(Shown(k300), (ShownRow{"55.30", "50/60.00"}));
    EXPECT_EQ(Shown(k005), (ShownRow{"60.0", "50/60.0"}));
    EXPECT_EQ(Shown(k1500), (ShownRow{"0201", "0201"}));
    EXPECT_EQ(Pane(PaneEditMode), "Offline Edit");

    // With a ladder open before: the same read shows the drive's values, nameless until Save As.
    SetDrive(1, k300, 4000);
    Answer(gui::Answer::No);  // the read values are not kept
    New("DRV2-0P5", 1);
    Answer(gui::Answer::No);  // nor the ladder, whose model differs from the last document's
    Read(1, ReadDialog::kKindParameters);
    ASSERT_EQ(Doc().header.kind, DocumentKind::InverterParameters);
    EXPECT_EQ(Shown(k300), (ShownRow{"40.00", "50/60.00"}));
    EXPECT_EQ(Pane(PaneFile), "None.vdx");

    // Online Edit on: read again (the unsaved read is not kept), then a setting goes to the drive.
    SetDrive(1, k302, 123);
    Answer(gui::Answer::No);
    Read(1, ReadDialog::kKindParameters, true);
    EXPECT_EQ(Pane(PaneEditMode), "Online Edit");
    EXPECT_EQ(Shown(k302).setting, FormatValue(123, FormatOf(k302)));
    EditSetting(k300, "45", [&] { OnDialog(kWriteDoneDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); }); });
    EXPECT_EQ(Drive(1, k300), 4500);
    EXPECT_EQ(Shown(k300).setting, "45.00");

    // A saved file opened over another document shows the file's values.
    Client().State().editMode = EditMode::OfflineEdit;
    SaveAs(Path("drive.vdx"));
    New("DRV4-001", 0, 1);  // another model, 60 Hz: its own defaults as settings
    EXPECT_EQ(Shown(k300), (ShownRow{"60.00", "50/60.00"}));
    EXPECT_EQ(Shown(k1500), (ShownRow{"0401", "0401"}));
    Answer(gui::Answer::No);  // the new model counts as a change
    host().filePaths.push_back(Path("drive.vdx"));
    ASSERT_TRUE(frame_->Click(cmd::Open));
    EXPECT_EQ(Shown(k300).setting, "45.00");
    EXPECT_EQ(Shown(k1500), (ShownRow{"0201", "0201"}));

    // A comparison lists exactly the rows that differ.
    OnDialog(CompTwoFile::kTemplate, [&](gui::Dialog& d) {
        host().filePaths.push_back(Path("drive.vdx"));
        d.Press(CompTwoFile::kBrowse1);
        host().filePaths.push_back(Path("drive.vdx"));
        d.Press(CompTwoFile::kBrowse2);
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::CompareFileFile));
    EXPECT_EQ(ShownCodes(), std::vector<std::string>{});
    // And back to a plain list by reading the drive.
    Answer(gui::Answer::No);
    Read(1, ReadDialog::kKindParameters);
    EXPECT_EQ(Shown(k300).setting, "45.00");
    EXPECT_EQ(ShownCodes().size(), 25u);
}

// The stars mark the settings changed since the document was last saved, opened or read from a
// drive: a read over edited work starts with none, and an edit after it is marked alone.
TEST_F(ParameterDocumentTest, AReadFromADriveIsWhereTheUnsavedMarksStart) {
    Start();
    New("DRV2-0P5", 0);  // model 1205 at 50 Hz; the drive is a 201 at 60 Hz
    EditSetting(k300, "45");
    ASSERT_TRUE(List().Unsaved(k300));
    SetDrive(1, k300, 5530);
    Link();
    Answer(gui::Answer::No);  // the edit is not kept
    Read(1, ReadDialog::kKindParameters);
    const auto marked = [&] {
        std::vector<ParameterCode> codes;
        for (const ParameterCode& code : ParameterReadOrder())
            if (List().Unsaved(code)) codes.push_back(code);
        return codes;
    };
    const auto starsShown = [&](const std::string& picture) {
        host().recordTexts = true;
        host().texts.clear();
        Grab(*Client().Docs().Window(), picture);
        host().recordTexts = false;
        return std::count_if(host().texts.begin(), host().texts.end(),
                             [](const gui::Host::DrawnText& d) { return d.text == "*"; });
    };
    EXPECT_EQ(marked(), std::vector<ParameterCode>{});
    EXPECT_EQ(starsShown("parameter_marks_after_read"), 0);
    EditSetting(k302, "12.5");
    EXPECT_EQ(marked(), std::vector<ParameterCode>{k302});
    EXPECT_EQ(starsShown("parameter_marks_after_read_and_edit"), 1);
}

TEST_F(ParameterDocumentTest, SetDataFromTheMonitorReachesTheDocumentThatCameFromThatStation) {
    Start();
    New("DRV2-0P5", 0);
    Link();
    Read(1, ReadDialog::kKindParameters);
    Doc().header.modified = false;

    OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    MonitorINVDialog* monitor = Client().Online().StationDialog();
    ASSERT_NE(monitor, nullptr);
    const auto setData = [&](ParameterCode code, const std::string& text) {
        monitor->ComboSelect(MonitorINVDialog::kFunNo, CodeToPosition(code));
        monitor->OnChange(MonitorINVDialog::kFunNo);
        monitor->Type(MonitorINVDialog::kSetData, text);
        monitor->Press(MonitorINVDialog::kSetDataButton);
    };
    setData(k300, "33");
    EXPECT_EQ(Drive(1, k300), 3300);
    EXPECT_EQ(Doc().params.set.Row(k300).setting, 3300);
    EXPECT_TRUE(Doc().header.modified);
    EXPECT_EQ(Shown(k300).setting, "33.00");
    EXPECT_TRUE(host().messages.empty());
    monitor->Press(gui::IdCancel);

    // A document read from station 2: a write to station 1 leaves it behind the drive, and the
    // user hears it once.
    Answer(gui::Answer::No);
    Read(2, ReadDialog::kKindParameters);
    host().messages.clear();
    OnDialog(MonitorSELDialog::kTemplate, [](gui::Dialog& d) {
        d.ComboSelect(MonitorSELDialog::kStation, 0);  // station 1
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Monitor));
    monitor = Client().Online().StationDialog();
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(monitor->Station(), 1);
    const std::int32_t kept = Doc().params.set.Row(k300).setting;
    Answer(gui::Answer::Ok);
    setData(k300, "34");
    setData(k300, "35");
    EXPECT_EQ(Drive(1, k300), 3500);
    EXPECT_EQ(Doc().params.set.Row(k300).setting, kept);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "The open document no longer matches the drive Station_001.");
    monitor->Press(gui::IdCancel);
}

TEST_F(ParameterDocumentTest, NothingReplacesUnsavedWorkUnaskedAndCancelStops) {
    Start();
    New("DRV2-0P5", 0);
    SaveAs(Path("a.vdx"));  // a file to compare with
    EditSetting(k000, "1");
    ASSERT_TRUE(Doc().header.modified);
    Link();

    // Every command that replaces the document asks, with Cancel, which stops it.
    struct Case {
        const char* name;
        const char* question;
        std::size_t fileDialogs;  // those the command shows before it asks
        std::function<void()> run;
    };
    const Case cases[] = {
        {"read the ladder", "Do You Want To Save ?", 0,
         [&] {
             OnDialog(ReadDialog::kTemplate, [](gui::Dialog& d) {
                 d.ComboSelect(ReadDialog::kKind, ReadDialog::kKindLadder);
                 d.OnChange(ReadDialog::kKind);
                 d.Press(gui::IdOk);
             });
             frame_->Click(cmd::Read);
         }},
        {"new", "Do You Want To Save File ?", 0, [&] { frame_->Click(cmd::New); }},
        {"open", "Do You Want To Save ?", 0, [&] { frame_->Click(cmd::Open); }},
        {"recent file", "Do You Want To Save ?", 0, [&] { frame_->Click(cmd::FirstRecent); }},
        {"compare", "Do You Want To Save File ?", 2,
         [&] {
             OnDialog(CompTwoFile::kTemplate, [&](gui::Dialog& d) {
                 host().filePaths.push_back(Path("a.vdx"));
                 d.Press(CompTwoFile::kBrowse1);
                 host().filePaths.push_back(Path("a.vdx"));
                 d.Press(CompTwoFile::kBrowse2);
                 d.Press(gui::IdOk);
             });
             frame_->Click(cmd::CompareFileFile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().messages.clear();
        const std::size_t fileDialogs = host().fileDialogs.size();
        Answer(gui::Answer::Cancel);
        c.run();
        ASSERT_EQ(host().messages.size(), 1u);
        EXPECT_EQ(host().messages[0].text, c.question);
        EXPECT_EQ(host().messages[0].flags & 0xF, gui::MbYesNoCancel);
        EXPECT_TRUE(host().dialogSteps.empty());
        EXPECT_EQ(host().fileDialogs.size(), fileDialogs + c.fileDialogs);
        EXPECT_EQ(Doc().header.kind, DocumentKind::InverterParameters);
        EXPECT_FALSE(Client().State().compareDocument);
        EXPECT_EQ(Doc().params.set.Row(k000).setting, 1);
        EXPECT_TRUE(Doc().header.modified);
        EXPECT_EQ(Pane(PaneFile), "a.vdx");
    }

    // No: the drive's ladder replaces the parameters; it has no file until Save As, and the
    // status bar says so. Save asks for a name instead of writing one the user never chose.
    Answer(gui::Answer::No);
    OnDialog(ReadDialog::kTemplate, [](gui::Dialog& d) {
        d.ComboSelect(ReadDialog::kKind, ReadDialog::kKindLadder);
        d.OnChange(ReadDialog::kKind);
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::Read));
    ASSERT_EQ(Doc().header.kind, DocumentKind::PlcLadder);
    EXPECT_FALSE(Doc().hasFile);
    EXPECT_EQ(Doc().header.fileName, "None.plc");
    EXPECT_EQ(Pane(PaneFile), "None.plc");
    const std::size_t fileDialogs = host().fileDialogs.size();
    host().filePaths.push_back(std::nullopt);
    ASSERT_TRUE(frame_->Click(cmd::Save));
    ASSERT_EQ(host().fileDialogs.size(), fileDialogs + 1);
    EXPECT_TRUE(host().fileDialogs.back().save);
    EXPECT_FALSE(fs::exists(Path("a.plc")));
}

// New on a ladder that uses a block twice: the switch to parameters is refused with the message, and
// New goes on with a new, empty ladder of the chosen model and frequency base.
TEST_F(ParameterDocumentTest, ANewWhoseSwitchADoubleUseRefusesMakesANewLadder) {
    Start();
    New("DRV4-001", 1);  // a ladder of model 401 at 50 Hz
    for (int l : {0, 1}) Doc().program.lines[l].SetCoil(kCoilTypeNormal, 'T', '1');
    Doc().header.modified = false;
    Answer(gui::Answer::Ok);  // "Double Used !!"
    New("DRV4-015", 0, 1);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text.rfind("Double Used !!", 0), 0u);
    EXPECT_EQ(Doc().header.kind, DocumentKind::PlcLadder);
    EXPECT_EQ(Doc().program.lines[0].CoilKind(), ' ');
    EXPECT_EQ(Doc().program.lines[1].CoilKind(), ' ');
    EXPECT_EQ(Doc().header.modelCode, 415);
    EXPECT_FALSE(Doc().header.Use50HzDefaults);
    EXPECT_TRUE(Doc().header.modified) << "a new model counts as a change";
    EXPECT_EQ(Pane(PaneModel), "Model:DRV4-015");
    EXPECT_EQ(Pane(PaneFile), "None.plc");
}

TEST_F(ParameterDocumentTest, ANewLadderSavedIsTheFileTheCommandLineMakes) {
    Start();
    New("DRV4-001", 1);
    SaveAs(Path("program.plc"));
    const std::string cli = std::string(KELMORA_BIN_DIR) + "/kelmora-cli new ladder --model 401 -o " + Path("cli.plc");
    ASSERT_EQ(std::system(cli.c_str()), 0);
    std::string program, line;
    ASSERT_TRUE(ReadFileBytes(Path("program.plc"), program));
    ASSERT_TRUE(ReadFileBytes(Path("cli.plc"), line));
    EXPECT_EQ(line, program);
    EXPECT_EQ(program[21 + 2 * 2], 0);  // the first connector glyph of a new program
}

TEST_F(ParameterDocumentTest, SaveTargetsThatAreNoFileAreRefusedAndTheDocumentStays) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and FIFOs are POSIX file kinds";
#else
    // The recent-file list is a dangling link: the program starts and makes the file.
    fs::create_symlink(Path("lists/names.txt"), Path("lastfile.cpu"));
    fs::create_directories(Path("lists"));
    Start();
    EXPECT_TRUE(fs::is_regular_file(Path("lists/names.txt")));
    EXPECT_TRUE(fs::is_symlink(Path("lastfile.cpu")));

    New("DRV2-0P5", 0);
    EditSetting(k000, "1");
    // A dangling link is saved through: the file it names is made.
    fs::create_symlink(Path("real.vdx"), Path("link.vdx"));
    SaveAs(Path("link.vdx"));
    EXPECT_TRUE(fs::is_regular_file(Path("real.vdx")));
    EXPECT_EQ(Doc().header.fileName, "link.vdx");
    EXPECT_FALSE(Doc().header.modified);

    // A FIFO is no file: refused with the file message, left as it was, the document kept.
    ASSERT_EQ(::mkfifo(Path("pipe.vdx").c_str(), 0600), 0);
    EditSetting(k000, "2");
    host().messages.clear();
    Answer(gui::Answer::Yes);  // replace it?
    Answer(gui::Answer::Ok);   // "Error opening file !!"
    SaveAs(Path("pipe.vdx"));
    ASSERT_EQ(host().messages.size(), 2u);
    EXPECT_EQ(host().messages[1].text, "Error opening file !!");
    EXPECT_TRUE(fs::is_fifo(Path("pipe.vdx")));
    EXPECT_EQ(Doc().header.fileName, "link.vdx");
    EXPECT_TRUE(Doc().header.modified);
    EXPECT_EQ(Doc().params.set.Row(k000).setting, 2);
    EXPECT_EQ(Pane(PaneFile), "link.vdx");
#endif
}

} // namespace
