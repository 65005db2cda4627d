/*
 * Checks how parameter files are compared with each other, or with a model's defaults, inside a
 * ParameterDocument. The fixture gives each test its own temporary folder and a document reset to
 * model 1205 at 50 Hz. File saves a parameter file that has the chosen settings changed.
 * CompareParameterFiles, or FlagDifferences after the mode is set by hand, marks the differing
 * rows. ListedKeys then reads the used and shown rows. BuildCompareTexts runs after the flagging
 * and fills the padded column texts, returning how many rows it wrote.
 */
#include "model/document_file.h"
#include "params/comparison.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Keys are written as group times 100 plus index, so key 1501 shows as code "15-01" in the compare
// texts.
ParameterCode Code(int key) { return ParameterCode::FromKey(key); }

class ComparisonTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name both go into the folder name, so parallel runs and
        // separate tests never share files; TearDown removes the whole folder.
        dir = fs::temp_directory_path() / ("kelmora_compare_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        ResetParameterDocument(*doc, 1205, true);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A parameter file of model 1205 at 50 Hz defaults with some settings changed.
    std::string File(const std::string& name, std::initializer_list<std::pair<int, int32_t>> changes) {
        // A separate document is built and saved, so the fixture's doc stays untouched until a
        // comparison reads the file back.
        auto params = std::make_unique<ParameterDocument>();
        ResetParameterDocument(*params, 1205, true);
        for (auto [key, value] : changes) params->set.Row(Code(key)).setting = value;
        DocumentHeader header;
        header.kind = DocumentKind::InverterParameters;
        std::string path = (dir / name).string();
        // The fixture's empty ladder program goes into every file; a failed save is reported here
        // but the path is still returned.
        EXPECT_TRUE(SaveDocument(path, header, *program, *params).Ok());
        return path;
    }

    // Only rows that are both used and shown count, so this is the list a comparison leaves
    // visible, in list order.
    std::vector<int> ListedKeys() {
        std::vector<int> keys;
        for (const RowListEntry& e : doc->set.RowList())
            if (e.IsUsed() && e.IsShown()) keys.push_back(e.Code().Key());
        return keys;
    }

    fs::path dir;
    std::unique_ptr<ParameterDocument> doc = std::make_unique<ParameterDocument>();
    std::unique_ptr<LadderProgram> program = std::make_unique<LadderProgram>();
};

TEST_F(ComparisonTest, IdenticalFilesGiveNoRows) {
    std::string a = File("a.vdx", {{300, 4000}});
    std::string b = File("b.vdx", {{300, 4000}});
    // The third path is empty, so only two files take part; 4000 in both means nothing differs.
    FileComparisonResult r = CompareParameterFiles(*doc, CompareMode::FileWithFile, {a, b, ""}, 1205, true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(doc->parameterCount, 0);
    EXPECT_TRUE(ListedKeys().empty());
    EXPECT_EQ(BuildCompareTexts(*doc), 0);
    EXPECT_EQ(doc->set.listTexts.name[0], "");
    // Column texts are padded to eight characters, so even an unused first row reads as eight
    // spaces rather than an empty string.
    EXPECT_EQ(doc->set.listTexts.setting[0], "        ");
}

TEST_F(ComparisonTest, FilesWithDefaultFlagsOnlyPresentFiles) {
    std::string same = File("same.vdx", {});
    std::string third = File("third.vdx", {{300, 4000}, {1501, 120}});
    // Only the third file chosen: its differences are flagged, the other columns stay empty.
    ASSERT_TRUE(CompareParameterFiles(*doc, CompareMode::FilesWithDefault, {"", "", third}, 1205, true).ok);
    // Key 300 as 4000 shows as "40.00" and 1501 as 120 shows as "1.20": two decimals, padded to
    // eight.
    EXPECT_EQ(ListedKeys(), (std::vector<int>{300, 1501}));
    EXPECT_EQ(doc->filePresent, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(doc->fileNames[2], "third.vdx");
    ASSERT_EQ(BuildCompareTexts(*doc), 2);
    const ListTexts& t = doc->set.listTexts;
    EXPECT_EQ(t.defaults[0], "50/60.00");
    EXPECT_EQ(t.setting[0], "        ");
    EXPECT_EQ(t.second[0], "        ");
    EXPECT_EQ(t.third[0], "40.00   ");
    EXPECT_EQ(t.third[1], "1.20    ");

    // All three present, only the third differs: the same rows.
    ASSERT_TRUE(CompareParameterFiles(*doc, CompareMode::FilesWithDefault, {same, same, third}, 1205, true).ok);
    EXPECT_EQ(ListedKeys(), (std::vector<int>{300, 1501}));

    // The defaults are those of the chosen model and frequency: at 60 Hz the untouched file
    // differs in every frequency-based row, and for model 401 in the voltage rows too.
    ASSERT_TRUE(CompareParameterFiles(*doc, CompareMode::FilesWithDefault, {same, "", ""}, 401, false).ok);
    // Model 401 with false (60 Hz) gives other defaults, so the file saved at 1205 and 50 Hz
    // differs in at least these keys.
    std::vector<int> keys = ListedKeys();
    for (int key : {1, 4, 5, 7, 300, 1000, 1004, 1006, 1008, 1500})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    // The model code of the set follows the call's model, not the files' model.
    EXPECT_EQ(doc->set.modelCode, 401);
}

TEST_F(ComparisonTest, InverterWithDefaultAndItsTexts) {
    // As a drive read leaves it: defaults of the drive's model, the drive's values as settings.
    doc->set.Row(Code(1501)).setting = 120;
    doc->set.Row(Code(1502)).setting = 21;
    // The mode is set by hand, as a drive read would leave it, because FlagDifferences reads it
    // from the document.
    doc->compareMode = CompareMode::InverterWithDefault;
    EXPECT_EQ(FlagDifferences(*doc), 2);
    ASSERT_EQ(BuildCompareTexts(*doc), 2);
    EXPECT_EQ(doc->set.listTexts.code[0], "15-01");
    EXPECT_EQ(doc->set.listTexts.setting[0], "1.20    ");
    EXPECT_EQ(doc->set.listTexts.setting[1], "21      ");
    EXPECT_EQ(doc->set.listTexts.second[0], "        ");

    // 15-00 is a plain integer in the compare list; 15-01 of 0 is blank.
    doc->set.Row(Code(1500)).setting = 201;
    doc->set.Row(Code(1501)).setting = 0;
    // The count stays at two, and 15-00 now leads the list; its default column shows the model
    // code 1205.
    EXPECT_EQ(FlagDifferences(*doc), 2);
    ASSERT_EQ(BuildCompareTexts(*doc), 2);
    EXPECT_EQ(doc->set.listTexts.code[0], "15-00");
    EXPECT_EQ(doc->set.listTexts.setting[0], "201     ");
    EXPECT_EQ(doc->set.listTexts.defaults[0], "1205    ");

    // 15-01 of 0 is blank: a file that never met a drive has no version.
    doc->compareMode = CompareMode::FileWithFile;
    doc->filePresent = {true, true, false};
    // The second column is copied from the settings, so under FileWithFile only the row changed
    // next can differ.
    for (auto& group : doc->set.rows)
        for (ParameterRow& row : group) row.secondValue = row.setting;
    doc->set.Row(Code(1501)).secondValue = 120;
    EXPECT_EQ(FlagDifferences(*doc), 1);
    ASSERT_EQ(BuildCompareTexts(*doc), 1);
    EXPECT_EQ(doc->set.listTexts.setting[0], "        ");
    EXPECT_EQ(doc->set.listTexts.second[0], "1.20    ");
}

TEST_F(ComparisonTest, AFileThatCannotBeReadLeavesTheDocument) {
    std::string a = File("a.vdx", {{300, 4000}});
    doc->set.Row(Code(300)).setting = 1234;
    FileComparisonResult r = CompareParameterFiles(*doc, CompareMode::FileWithFile,
                                                   {a, (dir / "gone.vdx").string(), ""}, 1205, true);
    EXPECT_FALSE(r.ok);
    // failedFile counts from one: the second path is the missing one.
    EXPECT_EQ(r.failedFile, 2);
    EXPECT_EQ(r.messageId, 1010);
    EXPECT_EQ(r.captionId, 1011);
    // A failed read leaves no comparison behind and keeps the earlier setting of 1234.
    EXPECT_FALSE(doc->IsComparison());
    EXPECT_EQ(doc->set.Row(Code(300)).setting, 1234);
    // FilesWithDefault with no file chosen is refused.
    EXPECT_FALSE(CompareParameterFiles(*doc, CompareMode::FilesWithDefault, {"", "", ""}, 1205, true).ok);
}

} // namespace
