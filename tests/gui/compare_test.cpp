// The comparisons of the File menu: their dialogs, the compare document they make, its save as a
// compare file, and what happens when a file cannot be read or the open work is unsaved.
#include "shell/app_document.h"
#include "app/command_table.h"
#include "app/documents.h"
#include "app/my_edit_client.h"
#include "app/my_frame.h"
#include "app/type_dialog.h"
#include "drive/drive_bus.h"
#include "drive/drive_server.h"
#include "drive/drive_station.h"
#include "ladder/ui/my_edit_child.h"
#include "link/register_map.h"
#include "link/ui/link_dialogs.h"
#include "model/document_file.h"
#include "ops/ui/drive_operations.h"
#include "params/drive_models.h"
#include "params/ui/comp_file_def.h"
#include "params/ui/comp_inv_def.h"
#include "params/ui/comp_two_file.h"
#include "params/ui/compare_commands.h"
#include "params/ui/parameter_list_view.h"
#include "support/gui_test.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSavedDialog = 26;
// Dialog template ids for the notices the drive read shows when no reply comes and when a checksum
// is bad. AFailedDriveReadLeavesTheDocumentAsItWas pairs each one with the FaultKind that causes
// it.
constexpr int kTimeOutDialog = 5, kCheckSumDialog = 6;

// Fixture that gives each test its own empty working folder and a fresh shared document. It then
// drives the app through menu clicks and dialog scripts on the test host. Call Start before
// Client, Doc, List or any helper that clicks, since they all go through frame_.
class CompareTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the test so tests do not share files. Removing it first drops
        // anything left by an earlier run that stopped before TearDown.
        dir_ = fs::temp_directory_path() / (std::string("kelmora_cmp_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        oldCwd_ = fs::current_path();
        // Inside the test folder, the bare names the app writes or reports, such as "result.cmp",
        // are found in this folder.
        fs::current_path(dir_);
        // Resets the shared document before the app starts, so nothing from the previous test
        // carries over.
        TheDocument() = AppDocument{};
    }
    void TearDown() override {
        // The base teardown runs first. Then the old working directory is restored before the
        // folder is deleted, because until then the folder is the current directory.
        GuiTest::TearDown();
        fs::current_path(oldCwd_);
        fs::remove_all(dir_);
    }
    MyFrame& Start() {
        // frame_ is kept for the helpers below. CompareDriveTest::TearDown also uses it to tell
        // whether the app was ever started.
        frame_ = &StartApp().Frame();
        return *frame_;
    }
    MyEditClient& Client() { return frame_->Client(); }
    AppDocument& Doc() { return TheDocument(); }
    // The list view of the open document window. Tests read its rows to see which codes a
    // comparison listed.
    ParameterListView& List() { return *Client().Docs().ParameterList(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A parameter file as the program writes it: the defaults of a model with some settings changed.
    std::string WriteVdx(const std::string& name, int32_t model, bool use50Hz,
                         const std::vector<std::pair<ParameterCode, int32_t>>& changes = {}) {
        // Starts from the model's defaults at the chosen frequency base, then each pair overwrites
        // one row's setting. Against those same defaults, only the changed rows differ.
        auto params = std::make_unique<ParameterDocument>();
        ResetParameterDocument(*params, model, use50Hz);
        for (const auto& [code, value] : changes) params->set.Row(code).setting = value;
        DocumentHeader header;
        header.kind = DocumentKind::InverterParameters;
        header.modelCode = model;
        header.Use50HzDefaults = use50Hz;
        // SaveDocument writes a program part as well, so an empty ladder program goes with the
        // parameters.
        LadderProgram program;
        const std::string path = Path(name);
        // EXPECT rather than ASSERT because the helper returns a value. A failed save is reported
        // with its path, and the test then fails later on the missing file.
        EXPECT_TRUE(SaveDocument(path, header, program, *params).Ok()) << path;
        return path;
    }
    // A parameter document opened from a file and then changed, so that it has unsaved work.
    void OpenModifiedDocument() {
        // Model 1205 at 50 Hz. A document like this lists 156 rows, which the failure tests check
        // to confirm it was left alone.
        const std::string path = WriteVdx("open.vdx", 1205, true);
        // host().filePaths holds the answers for the next file dialogs. This one answers the Open
        // dialog that the click shows.
        host().filePaths.push_back(path);
        ASSERT_TRUE(frame_->Click(cmd::Open));
        // Setting 1-02 to 123 and marking the header modified makes any command that replaces the
        // document ask about saving first. Later checks look for 123 to see the work survived.
        Doc().params.set.Row({1, 2}).setting = 123;
        Doc().header.modified = true;
    }
    // "File with File" with the paths given; afterOk scripts what follows the dialog.
    void CompareTwo(const std::string& first, const std::string& second, std::function<void()> afterOk = {}) {
        // The script runs inside the Click below, while first, second and afterOk are still in
        // scope, so capturing by reference works. Each browse press takes the path queued just
        // before it. afterOk runs before OK, so anything it queues is ready when the save question
        // follows.
        OnDialog(CompTwoFile::kTemplate, [&](gui::Dialog& d) {
            host().filePaths.push_back(first);
            d.Press(CompTwoFile::kBrowse1);
            host().filePaths.push_back(second);
            d.Press(CompTwoFile::kBrowse2);
            if (afterOk) afterOk();
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::CompareFileFile));
    }
    // "Files with Default": paths by slot (empty: not chosen), model by name, frequency position.
    void CompareWithDefault(const std::array<std::string, 3>& paths, const std::string& model, int frequency) {
        // Captures by copy. Slots with an empty path are never browsed, so their box stays empty
        // and that file counts as not chosen. frequency is a combo position, not a value in Hz.
        OnDialog(CompFileDef::kTemplate, [=, this](gui::Dialog& d) {
            const int browse[3] = {CompFileDef::kBrowse1, CompFileDef::kBrowse2, CompFileDef::kBrowse3};
            for (int k = 0; k < 3; ++k) {
                if (paths[k].empty()) continue;
                host().filePaths.push_back(paths[k]);
                d.Press(browse[k]);
            }
            d.Type(CompFileDef::kModel, model);
            d.ComboSelect(CompFileDef::kFrequency, frequency);
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::CompareFilesDefault));
    }
    // Codes in list order, row 0 first. An empty list gives an empty vector.
    std::vector<ParameterCode> ListedCodes() {
        std::vector<ParameterCode> codes;
        for (int row = 0; row < List().Count(); ++row) codes.push_back(List().CodeAt(row));
        return codes;
    }
    // Reads the whole file as raw bytes. Binary mode keeps line-end conversion from changing what
    // was written.
    std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // dir_ is this test's working folder; oldCwd_ is where TearDown returns.
    fs::path dir_, oldCwd_;
    MyFrame* frame_ = nullptr;
};

TEST_F(CompareTest, FileWithFileMakesACompareDocumentAndSavesItAsCmp) {
    MyFrame& frame = Start();
    const std::string a = WriteVdx("first.vdx", 1205, true, {{{3, 0}, 5500}, {{1, 2}, 77}});
    const std::string b = WriteVdx("second.vdx", 1205, true, {{{1, 2}, 77}, {{5, 4}, 9}});

    OnDialog(CompTwoFile::kTemplate, [&](gui::Dialog& d) {
        // OK waits for both files.
        d.Press(gui::IdOk);
        EXPECT_TRUE(d.IsCreated());
        host().filePaths.push_back(a);
        d.Press(CompTwoFile::kBrowse1);
        EXPECT_EQ(d.GetText(CompTwoFile::kPath1), a);
        d.Press(gui::IdOk);
        EXPECT_TRUE(d.IsCreated());
        // A cancelled file dialog leaves the box as it was.
        host().filePaths.push_back(std::nullopt);
        d.Press(CompTwoFile::kBrowse2);
        EXPECT_EQ(d.GetText(CompTwoFile::kPath2), "");
        d.Press(gui::IdOk);
        EXPECT_TRUE(d.IsCreated());
        host().filePaths.push_back(b);
        d.Press(CompTwoFile::kBrowse2);
        Grab(d, "compare_file_with_file");
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame.Click(cmd::CompareFileFile));
    EXPECT_TRUE(host().messages.empty());
    // Three file dialogs in all: browse 1, the cancelled browse 2, and browse 2 again. The last of
    // them is an open dialog, not a save.
    ASSERT_EQ(host().fileDialogs.size(), 3u);
    EXPECT_EQ(host().fileDialogs[0].title, "File Open Dialog ");
    EXPECT_EQ(host().fileDialogs[0].filter, "Parameter File (*.vdx)|*.vdx");
    EXPECT_FALSE(host().fileDialogs[2].save);

    // state is a reference, so reading it again after the Open below sees the state at that time.
    const ShellState& state = Client().State();
    EXPECT_TRUE(state.documentOpen);
    EXPECT_TRUE(state.compareDocument);
    EXPECT_EQ(Doc().header.kind, DocumentKind::InverterParameters);
    EXPECT_EQ(Doc().params.compareMode, CompareMode::FileWithFile);
    EXPECT_EQ(Doc().params.fileNames[0], "first.vdx");
    EXPECT_EQ(Doc().params.fileNames[1], "second.vdx");
    // A fresh comparison is unsaved work with no file behind it. The file pane therefore shows the
    // None.cmp placeholder.
    EXPECT_TRUE(Doc().header.modified);
    EXPECT_FALSE(Doc().hasFile);
    EXPECT_EQ(frame.StatusText(PaneFile), "None.cmp");
    EXPECT_EQ(frame.StatusText(PaneModel), "Model: xxxxxx xx x");
    // Only codes where the two files differ are listed. 3-00 is 5500 in the first file only, and
    // 5-04 is 9 in the second only. 1-02 is 77 in both, so it is left out.
    EXPECT_EQ(ListedCodes(), (std::vector<ParameterCode>{{3, 0}, {5, 4}}));
    EXPECT_EQ(Doc().params.parameterCount, 2);
    // Row 0 is 3-00. The setting column holds the first file's 5500, shown as 55.00. The second
    // column holds the second file's untouched value for that code.
    EXPECT_EQ(Doc().params.set.listTexts.setting[0].substr(0, 5), "55.00");
    EXPECT_EQ(Doc().params.set.listTexts.second[0].substr(0, 5), "50.00");
    EXPECT_FALSE(frame.ToolBarVisible(frame.LadderBar()));
    Grab(*Client().Docs().Window(), "compare_two_files");

    // Save offers the compare file type and writes one.
    host().filePaths.push_back(Path("result"));
    OnDialog(kSavedDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame.Click(cmd::Save));
    ASSERT_EQ(host().fileDialogs.size(), 4u);
    EXPECT_TRUE(host().fileDialogs[3].save);
    EXPECT_EQ(host().fileDialogs[3].filter, "Compare File (*.cmp)|*.cmp");
    const std::string bytes = ReadBytes(Path("result.cmp"));
    // The size is checked first so the substr and index below stay inside the bytes. The first 21
    // bytes are compared exactly.
    ASSERT_GE(bytes.size(), 21u);
    EXPECT_EQ(bytes.substr(0, 17), "MVELDRVer:1.70002");
    EXPECT_EQ(bytes[17], 2);
    EXPECT_EQ(bytes.substr(18, 3), std::string("\1\1\0", 3));
    EXPECT_FALSE(Doc().header.modified);
    EXPECT_EQ(frame.StatusText(PaneFile), "result.cmp");

    // The saved comparison opens as the same comparison.
    host().filePaths.push_back(Path("result.cmp"));
    ASSERT_TRUE(frame.Click(cmd::Open));
    EXPECT_TRUE(state.compareDocument);
    EXPECT_EQ(ListedCodes(), (std::vector<ParameterCode>{{3, 0}, {5, 4}}));
}

// File names are cut to 21 characters over a two-file column and to 10 over a three-file one; at
// 8 px a character the whole cut shows inside its column.
TEST_F(CompareTest, FileNameHeadingsShowTheirWholeCutInTheirColumns) {
    Start();
    const std::string a = WriteVdx("abcdefghijklmnopqrstuvwxyz.vdx", 1205, true, {{{1, 2}, 77}});
    // 15 characters: it fits the two-file limit of 21 whole, but is cut to 10 over three files.
    const std::string b = WriteVdx("same60_1205.vdx", 1205, false);
    // Each case gives the picture for Grab, whether to use the three-slot Files with Default
    // dialog, the headings to find, and the pixel room each may use.
    const struct {
        const char* picture;
        bool three;
        std::vector<std::string> headings;
        int room; // from the heading's start to the column's right line
    } cases[] = {{"compare_headings_two_files", false, {"abcdefghijklmnopqrstu", "same60_1205.vdx"}, 174},
                 {"compare_headings_three_files", true, {"abcdefghij", "same60_120"}, 84}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // From the second case on, an unsaved comparison is open, so the save question it raises
        // is answered No.
        if (Client().State().compareDocument) Answer(gui::Answer::No);
        if (c.three)
            CompareWithDefault({a, b, ""}, "DRV4-015", 0);
        else
            CompareTwo(a, b);
        ASSERT_TRUE(Client().State().compareDocument);
        // Drawn texts are recorded only around the Grab, so the list holds just that paint.
        host().recordTexts = true;
        host().texts.clear();
        Grab(*Client().Docs().Window(), c.picture);
        host().recordTexts = false;
        for (const std::string& heading : c.headings) {
            const auto it = std::find_if(host().texts.begin(), host().texts.end(),
                                         [&](const gui::Host::DrawnText& d) { return d.text == heading; });
            ASSERT_NE(it, host().texts.end()) << heading;
            // 8 px per character. "abcdefghijklmnopqrstu" is 21 × 8 = 168 ≤ 174, and "abcdefghij"
            // is 10 × 8 = 80 ≤ 84.
            EXPECT_EQ(it->width, static_cast<int>(heading.size()) * 8) << heading;
            EXPECT_LE(it->width, c.room) << heading;
        }
    }
}

TEST_F(CompareTest, IdenticalFilesGiveAnEmptyCompareDocument) {
    Start();
    // Both files hold model 401 at 50 Hz with 3-00 at 4000, so no code differs.
    const std::string a = WriteVdx("same1.vdx", 401, true, {{{3, 0}, 4000}});
    const std::string b = WriteVdx("same2.vdx", 401, true, {{{3, 0}, 4000}});
    CompareTwo(a, b);
    EXPECT_TRUE(host().messages.empty());
    EXPECT_TRUE(Client().State().compareDocument);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(Doc().params.parameterCount, 0);
    // On an empty list, CodeAt(0) returns {-1, -1} instead of failing.
    EXPECT_EQ(List().CodeAt(0), (ParameterCode{-1, -1}));
}

TEST_F(CompareTest, FilesWithDefaultUsesTheChosenModelAndFrequency) {
    MyFrame& frame = Start();
    // Written with the defaults of 4-015 at 60 Hz, one setting changed: against those defaults
    // only that row differs, against any other model's many would.
    const std::string third = WriteVdx("third.vdx", 415, false, {{{1, 2}, 321}});

    OnDialog(CompFileDef::kTemplate, [&](gui::Dialog& d) {
        // Opens on the current model and frequency base.
        EXPECT_EQ(d.ComboCount(CompFileDef::kModel), 11);
        EXPECT_EQ(d.ComboSelection(CompFileDef::kModel), 0);
        EXPECT_EQ(d.ComboSelection(CompFileDef::kFrequency), 0);
        d.Press(gui::IdOk); // no file yet
        EXPECT_TRUE(d.IsCreated());
        host().filePaths.push_back(third);
        d.Press(CompFileDef::kBrowse3);
        EXPECT_EQ(d.GetText(CompFileDef::kPath3), third);
        // The model is chosen by typing its name. Frequency position 1 ends with Use50HzDefaults
        // false, and position 0 (used later) with true.
        d.Type(CompFileDef::kModel, "DRV4-015");
        d.ComboSelect(CompFileDef::kFrequency, 1);
        Grab(d, "compare_files_with_default");
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame.Click(cmd::CompareFilesDefault));
    EXPECT_TRUE(host().messages.empty());
    EXPECT_EQ(Doc().params.compareMode, CompareMode::FilesWithDefault);
    // Only slot 3 was browsed, so only the third flag is set.
    EXPECT_EQ((Doc().params.filePresent), (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(ListedCodes(), (std::vector<ParameterCode>{{1, 2}}));
    EXPECT_EQ(Doc().header.modelCode, 415);
    EXPECT_FALSE(Doc().header.Use50HzDefaults);
    EXPECT_EQ(frame.StatusText(PaneModel), "Model:DRV4-015");
    // The columns of the files not chosen stay empty.
    const ListTexts& t = Doc().params.set.listTexts;
    // Columns for slots not chosen are filled with 8 spaces.
    EXPECT_EQ(t.setting[0], std::string(8, ' '));
    EXPECT_EQ(t.second[0], std::string(8, ' '));
    EXPECT_EQ(t.third[0].substr(0, 3), "321");
    Grab(*Client().Docs().Window(), "compare_with_default");

    // The same file against the 50 Hz defaults of the same model differs in more rows.
    Answer(gui::Answer::No);
    CompareWithDefault({third, "", ""}, "DRV4-015", 0);
    ASSERT_EQ(host().messages.size(), 1u); // the first comparison was never saved
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save File ?");
    EXPECT_TRUE(Doc().header.Use50HzDefaults);
    EXPECT_GT(List().Count(), 1);
    EXPECT_EQ((Doc().params.filePresent), (std::array<bool, 3>{true, false, false}));
}

TEST_F(CompareTest, UnreadableFileLeavesTheDocument) {
    Start();
    OpenModifiedDocument();
    // Plain text that cannot load as a parameter file.
    std::ofstream(Path("junk.vdx")) << "not a parameter file at all";
    const std::string good = WriteVdx("good.vdx", 1205, true);
    struct Case {
        const char* what;
        std::function<void()> run;
        bool use50HzAfter;
    };
    // Each case must end in one error box with the open document untouched: same 1-02 value,
    // modified flag, name, model and 156 rows.
    const std::vector<Case> cases = {
        {"missing second file", [&] { CompareTwo(good, Path("gone.vdx")); }, true},
        {"not a parameter file", [&] { CompareTwo(Path("junk.vdx"), good); }, true},
        // The frequency choice stays even though the comparison was not built.
        {"missing file with defaults", [&] { CompareWithDefault({"", Path("gone.vdx"), good}, "DRV4-001", 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host().messages.clear();
        // OK closes the error box.
        Answer(gui::Answer::Ok);
        // The helpers use ASSERT inside. ASSERT_NO_FATAL_FAILURE stops the loop when one of them
        // fails fatally, instead of going on to the next case.
        ASSERT_NO_FATAL_FAILURE(c.run());
        ASSERT_EQ(host().messages.size(), 1u);
        EXPECT_EQ(host().messages[0].text, "Error opening file !!");
        EXPECT_EQ(host().messages[0].caption, "Error Message");
        EXPECT_FALSE(Client().State().compareDocument);
        EXPECT_EQ(Doc().params.compareMode, CompareMode::None);
        EXPECT_EQ(Doc().params.set.Row({1, 2}).setting, 123);
        EXPECT_TRUE(Doc().header.modified);
        EXPECT_EQ(Doc().header.fileName, "open.vdx");
        EXPECT_EQ(Doc().header.modelCode, 1205);
        // The first two cases leave the 50 Hz base of open.vdx. The third picks position 1 and
        // keeps false.
        EXPECT_EQ(Doc().header.Use50HzDefaults, c.use50HzAfter);
        EXPECT_EQ(List().Count(), 156);
    }
}

TEST_F(CompareTest, UnsavedWorkIsOfferedForSavingFirst) {
    Start();
    const std::string a = WriteVdx("a.vdx", 1205, true, {{{3, 0}, 100}});
    const std::string b = WriteVdx("b.vdx", 1205, true);

    // Yes, then Save As cancelled: the work stays and no comparison is made.
    OpenModifiedDocument();
    // With no file behind it, Yes leads to Save As rather than saving over open.vdx.
    Doc().hasFile = false;
    Answer(gui::Answer::Yes);
    // A nullopt in filePaths cancels the Save As dialog. The comparison is then dropped and the
    // open work is kept.
    CompareTwo(a, b, [this] { host().filePaths.push_back(std::nullopt); });
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save File ?");
    EXPECT_FALSE(Client().State().compareDocument);
    EXPECT_EQ(Doc().params.set.Row({1, 2}).setting, 123);
    EXPECT_TRUE(Doc().header.modified);

    // Yes, saved: the file holds the work, then the comparison replaces it.
    Answer(gui::Answer::Yes);
    CompareTwo(a, b, [this] {
        // Save As writes kept.vdx, and the saved notice is closed with OK.
        host().filePaths.push_back(Path("kept.vdx"));
        OnDialog(kSavedDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    });
    EXPECT_TRUE(Client().State().compareDocument);
    // a differs from b only at 3-00 (100 against the default), so one row.
    EXPECT_EQ(List().Count(), 1);
    // kept.vdx is loaded on its own to prove it holds 123 at 1-02.
    auto saved = std::make_unique<ParameterDocument>();
    DocumentHeader header;
    LadderProgram program;
    ASSERT_TRUE(LoadDocument(Path("kept.vdx"), header, program, *saved).Ok());
    EXPECT_EQ(saved->set.Row({1, 2}).setting, 123);

    // No: replaced without saving. Cancel in the dialog: nothing asked, nothing changed.
    host().messages.clear();
    // Cancel closes the dialog before any save question. No message appears even though the
    // current comparison is unsaved.
    OnDialog(CompTwoFile::kTemplate, [](gui::Dialog& d) { d.Press(gui::IdCancel); });
    ASSERT_TRUE(frame_->Click(cmd::CompareFileFile));
    EXPECT_TRUE(host().messages.empty());
    EXPECT_EQ(List().Count(), 1);
    Answer(gui::Answer::No);
    // b against itself lists nothing. The one message is the save question for the unsaved
    // comparison, answered No.
    CompareTwo(b, b);
    EXPECT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(List().Count(), 0);
}

TEST_F(CompareTest, NewParameterDocumentEndsTheComparison) {
    Start();
    CompareTwo(WriteVdx("x.vdx", 1205, true, {{{3, 0}, 100}}), WriteVdx("y.vdx", 1205, true));
    ASSERT_EQ(List().Count(), 1);
    // No to the save question for the unsaved comparison.
    Answer(gui::Answer::No);
    OnDialog(TypeDialog::kTemplate, [](gui::Dialog& d) {
        // Kind position 0 gives a parameter document: 156 rows and None.vdx in the file pane.
        d.ComboSelect(TypeDialog::kKind, 0);
        d.Press(gui::IdOk);
    });
    ASSERT_TRUE(frame_->Click(cmd::New));
    EXPECT_FALSE(Client().State().compareDocument);
    EXPECT_EQ(Doc().params.compareMode, CompareMode::None);
    EXPECT_EQ(List().Count(), 156);
    EXPECT_EQ(frame_->StatusText(PaneFile), "None.vdx");
}

TEST_F(CompareTest, InverterWithDefaultNeedsALinkedDrive) {
    Start();
    OpenModifiedDocument();
    // Beeps are counted from here, so earlier beeps do not matter.
    const int beeps = host().beeps;
    // Greyed in the menu without a link; reached anyway, it refuses with the link notice.
    EXPECT_FALSE(frame_->Click(cmd::CompareInverterDefault));
    OnDialog(9, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    // Calling the handler directly gets past the greyed menu. It refuses with a beep and the
    // notice dialog scripted above, not a message box, and the modified document stays.
    Client().Compare().OnCommand(cmd::CompareInverterDefault);
    EXPECT_EQ(host().beeps, beeps + 1);
    EXPECT_TRUE(host().messages.empty());
    EXPECT_FALSE(Client().State().compareDocument);
    EXPECT_TRUE(Doc().header.modified);
}

TEST_F(CompareTest, StationDialogsPreselectAndReturnTheChoice) {
    MyFrame& frame = Start();
    struct Case {
        int templateId;
        int station;
        bool use50Hz;
        int preselected; // list position
        std::string pick;
        int frequencyPick; // -1: the template has none
        int stationAfter;
        bool use50HzAfter;
    };
    // The station list starts at "1", so station 3 is at position 2, 0 at position 0 and 12 at
    // position 11. Frequency position 1 returns Use50Hz false and 0 returns true. The station-only
    // template keeps the value passed in.
    const Case cases[] = {
        {CompINVDef::kCompareTemplate, 3, true, 2, "254", 1, 254, false},
        {CompINVDef::kCompareTemplate, 0, false, 0, "17", 0, 17, true},
        {CompINVDef::kStationTemplate, 12, false, 11, "5", -1, 5, false},
    };
    for (const Case& c : cases) {
        // Template × 1000 + station gives each case its own trace label.
        SCOPED_TRACE(c.templateId * 1000 + c.station);
        CompINVDef dialog(&frame, c.templateId, c.station, c.use50Hz);
        OnDialog(c.templateId, [&](gui::Dialog& d) {
            EXPECT_EQ(d.ComboCount(CompINVDef::kStation), 254);
            EXPECT_EQ(d.ComboItem(CompINVDef::kStation, 0), "1");
            EXPECT_EQ(d.ComboSelection(CompINVDef::kStation), c.preselected);
            EXPECT_EQ(d.HasControl(CompINVDef::kFrequency), c.frequencyPick >= 0);
            if (c.frequencyPick >= 0) {
                // The frequency combo opens at 0 for 50 Hz and 1 for 60 Hz.
                EXPECT_EQ(d.ComboSelection(CompINVDef::kFrequency), c.use50Hz ? 0 : 1);
                d.ComboSelect(CompINVDef::kFrequency, c.frequencyPick);
            }
            d.Type(CompINVDef::kStation, c.pick);
            d.Press(gui::IdOk);
        });
        ASSERT_EQ(dialog.Execute(), gui::IdOk);
        EXPECT_EQ(dialog.Station(), c.stationAfter);
        EXPECT_EQ(dialog.Use50Hz(), c.use50HzAfter);
    }
    // Cancel keeps what was passed in.
    CompINVDef dialog(&frame, CompINVDef::kCompareTemplate, 9, true);
    OnDialog(CompINVDef::kCompareTemplate, [](gui::Dialog& d) {
        d.Type(CompINVDef::kStation, "40");
        d.ComboSelect(CompINVDef::kFrequency, 1);
        d.Press(gui::IdCancel);
    });
    EXPECT_EQ(dialog.Execute(), gui::IdCancel);
    EXPECT_EQ(dialog.Station(), 9);
    EXPECT_TRUE(dialog.Use50Hz());
}

// "Inverter with Default" against the emulated drive bus on a pseudo-terminal.
class CompareDriveTest : public CompareTest {
protected:
    void TearDown() override {
        // The port is closed only if the app was started, and the server stopped only if one was
        // made. Then COM1 is unset so later tests do not reach a stopped server.
        if (frame_) Client().Drive().Comm().ClosePort();
        if (server_) server_->Stop();
        UnsetEnv("KELMORA_COM1");
        CompareTest::TearDown();
    }
    // A 60 Hz drive of model 201 at version 2.30 on station, linked.
    void StartLinked(int station) {
        DriveServerOptions o;
        o.tcp = kTestBusTcp;
        o.stations = {station};
        // Model 201, version 230 (shown as 2.30), and not on the 50 Hz base.
        o.identity = DriveIdentity{201, 230, false};
        server_ = std::make_unique<DriveServer>(o);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        // Points the app's COM1 at the server's pseudo-terminal before the Link command opens it.
        SetEnv("KELMORA_COM1", server_->DevicePath());
        // Starts the app only if it is not running yet, so a document opened before linking stays.
        if (!frame_) Start();
        // The link dialog is set to a single station with its number typed in.
        OnDialog(COMMDialog::kTemplate, [station](gui::Dialog& d) {
            d.SetCheck(COMMDialog::kSingle, true);
            d.SetText(COMMDialog::kStationText, std::to_string(station));
            d.Press(gui::IdOk);
        });
        ASSERT_TRUE(frame_->Click(cmd::Link));
        ASSERT_TRUE(Client().Drive().Linked());
    }
    void SetDriveParameter(int station, ParameterCode code, std::uint16_t value) {
        // Writes the station's register for code straight on the emulated bus, not through the
        // app's link.
        server_->WithBus([&](DriveBus& bus) { bus.Station(station)->Write(ParameterRegister(code), value); });
    }
    // The command through the menu: the station dialog with station and frequency position chosen.
    void CompareDrive(const std::string& station, int frequency, std::function<void()> afterOk = {}) {
        // Unlike CompareTwo, afterOk runs after OK here. That lets it script dialogs that appear
        // during the read, such as a fault notice.
        OnDialog(CompINVDef::kCompareTemplate, [=](gui::Dialog& d) {
            d.Type(CompINVDef::kStation, station);
            d.ComboSelect(CompINVDef::kFrequency, frequency);
            d.Press(gui::IdOk);
            if (afterOk) afterOk();
        });
        ASSERT_TRUE(frame_->Click(cmd::CompareInverterDefault));
    }

    std::unique_ptr<DriveServer> server_;
};

TEST_F(CompareDriveTest, InverterWithDefaultListsWhereTheDriveDiffers) {
    Start();
    OpenModifiedDocument(); // 50 Hz, 1-02 at 123, unsaved
    Doc().hasFile = false;
    StartLinked(3);
    // The drive's 1-02 becomes 4321, away from its default.
    SetDriveParameter(3, {1, 2}, 4321);

    // The save question comes before the read, which replaces the document's values.
    Answer(gui::Answer::Yes);
    // Scripts run in order: station dialog, then the save question answered Yes, then Save As to
    // kept.vdx and the saved notice.
    OnDialog(CompINVDef::kCompareTemplate, [](gui::Dialog& d) {
        EXPECT_EQ(d.ComboSelection(CompINVDef::kStation), 2); // the linked station
        EXPECT_EQ(d.ComboSelection(CompINVDef::kFrequency), 0);
        d.ComboSelect(CompINVDef::kFrequency, 1);
        d.Press(gui::IdOk);
    });
    host().filePaths.push_back(Path("kept.vdx"));
    OnDialog(kSavedDialog, [](gui::Dialog& d) { d.Press(gui::IdOk); });
    ASSERT_TRUE(frame_->Click(cmd::CompareInverterDefault));
    // No script left over means every dialog scripted above was shown.
    EXPECT_TRUE(host().dialogSteps.empty());
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save File ?");
    auto saved = std::make_unique<ParameterDocument>();
    DocumentHeader savedHeader;
    LadderProgram program;
    ASSERT_TRUE(LoadDocument(Path("kept.vdx"), savedHeader, program, *saved).Ok());
    EXPECT_EQ(saved->set.Row({1, 2}).setting, 123);

    // Against the 60 Hz defaults of its own model the drive differs in the changed setting and in
    // its software version (default 0).
    const ShellState& state = Client().State();
    EXPECT_TRUE(state.compareDocument);
    EXPECT_EQ(Doc().params.compareMode, CompareMode::InverterWithDefault);
    // The station number is written as three digits in place of a file name.
    EXPECT_EQ(Doc().params.fileNames[0], "Station_003");
    // The two codes that differ are 1-02 (4321) and 15-01, the version 230 shown as 2.30.
    EXPECT_EQ(ListedCodes(), (std::vector<ParameterCode>{{1, 2}, {15, 1}}));
    EXPECT_EQ(Doc().params.parameterCount, 2);
    const ListTexts& t = Doc().params.set.listTexts;
    EXPECT_EQ(t.setting[0].substr(0, 4), "4321");
    EXPECT_NE(t.defaults[0].substr(0, 4), "4321");
    EXPECT_EQ(t.setting[1].substr(0, 4), "2.30");
    EXPECT_EQ(Doc().header.modelCode, 201);
    EXPECT_FALSE(Doc().header.Use50HzDefaults);
    EXPECT_TRUE(Doc().header.modified);
    EXPECT_FALSE(Doc().hasFile);
    // The comparison does not change the linked station.
    EXPECT_EQ(Client().Drive().CurrentStation(), 3);
    EXPECT_EQ(frame_->StatusText(PaneStation), "Linking   003");
    EXPECT_EQ(frame_->StatusText(PaneFile), "None.cmp");
    // A comparison against the defaults names no model, linked or not.
    EXPECT_EQ(frame_->StatusText(PaneModel), "Model: xxxxxx xx x");
    Grab(*Client().Docs().Window(), "compare_inverter_with_default");

    // The same drive against the 50 Hz defaults differs in more rows; the unsaved comparison is
    // offered for saving first.
    host().messages.clear();
    Answer(gui::Answer::No);
    // Station 3 again, at frequency position 0, which is 50 Hz.
    CompareDrive("3", 0);
    ASSERT_EQ(host().messages.size(), 1u);
    EXPECT_EQ(host().messages[0].text, "Do You Want To Save File ?");
    EXPECT_TRUE(Doc().header.Use50HzDefaults);
    EXPECT_GT(List().Count(), 2);
}

TEST_F(CompareDriveTest, AFailedDriveReadLeavesTheDocumentAsItWas) {
    struct Case {
        const char* what;
        FaultKind fault;
        int notice;
    };
    const Case cases[] = {
        {"time-out", FaultKind::NoReply, kTimeOutDialog},
        {"bad checksum", FaultKind::WrongLrc, kCheckSumDialog},
    };
    Start();
    OpenModifiedDocument();
    StartLinked(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's rule so only this case's fault is active.
        server_->ClearFaults();
        // Part way through the parameters, after the version and the model came in.
        FaultRule rule;
        rule.kind = c.fault;
        // The fault is on the register of 5-00, which the read reaches after the version and
        // model.
        rule.reg = ParameterRegister({5, 0});
        server_->AddFault(rule);
        host().messages.clear();
        // No keeps open.vdx unsaved, so the later checks can show it is still modified and
        // unchanged.
        Answer(gui::Answer::No);
        // The fault notice is closed with OK once the read raises it.
        CompareDrive("1", 1, [&] { OnDialog(c.notice, [](gui::Dialog& d) { d.Press(gui::IdOk); }); });
        EXPECT_TRUE(host().dialogSteps.empty());
        ASSERT_EQ(host().messages.size(), 1u); // the save question only
        EXPECT_FALSE(Client().State().compareDocument);
        EXPECT_EQ(Doc().params.compareMode, CompareMode::None);
        EXPECT_EQ(Doc().params.set.Row({1, 2}).setting, 123);
        EXPECT_TRUE(Doc().header.modified);
        EXPECT_EQ(Doc().header.fileName, "open.vdx");
        EXPECT_EQ(frame_->StatusText(PaneFile), "open.vdx");
        EXPECT_EQ(List().Count(), 156);
    }

    // Cancel in the station dialog asks and reads nothing.
    server_->ClearFaults();
    host().messages.clear();
    OnDialog(CompINVDef::kCompareTemplate, [](gui::Dialog& d) { d.Press(gui::IdCancel); });
    ASSERT_TRUE(frame_->Click(cmd::CompareInverterDefault));
    EXPECT_TRUE(host().messages.empty());
    EXPECT_FALSE(Client().State().compareDocument);
}

} // namespace
