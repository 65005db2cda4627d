/*
 * Checks the list of recent files. Remember adds an entry or moves it to the front, keeping four
 * entries at most. SaveRecentFiles writes names and folders to two CRLF text files in a folder,
 * and LoadRecentFiles reads them back and rewrites them when the names file is missing.
 * RecentItemText formats a menu item. The fixture gives each file test its own temporary folder
 * and removes it afterwards.
 */
#include "model/recent_files.h"
#include "model/text_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name keep folders from separate runs and tests apart;
        // remove_all first clears leftovers from an earlier run.
        dir_ = fs::temp_directory_path() /
               ("kelmora_recent_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Read(const char* file) {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes((dir_ / file).string(), bytes));
        return bytes;
    }
    void Write(const char* file, const std::string& bytes) {
        ASSERT_TRUE(WriteFileReplacing((dir_ / file).string(), bytes));
    }
    fs::path dir_;
};

TEST(RecentFilesOrder, RememberMovesToFrontAndDropsTheOldest) {
    RecentFiles r;
    r.Remember("a.plc", "/w");
    r.Remember("b.plc", "/w");
    r.Remember("a.plc", "/w"); // found at entry 2: to the front, b shifts down
    EXPECT_EQ(r.names[0], "a.plc");
    EXPECT_EQ(r.names[1], "b.plc");
    EXPECT_EQ(r.names[2], "");
    // Count counts only the non-empty entries.
    EXPECT_EQ(r.Count(), 2);

    r.Remember("a.plc", "/other"); // same name, other folder: a different file
    r.Remember("c.vdx", "/w");
    // Entries are told apart by name and folder together, and at most four are kept.
    r.Remember("d.vdx", "/w"); // fifth different file: the oldest (b) drops out
    EXPECT_EQ(r.Count(), 4);
    EXPECT_EQ(r.names[0], "d.vdx");
    EXPECT_EQ(r.names[1], "c.vdx");
    EXPECT_EQ(r.names[2], "a.plc");
    EXPECT_EQ(r.folders[2], "/other");
    EXPECT_EQ(r.names[3], "a.plc");
    EXPECT_EQ(r.folders[3], "/w");

    // The comparison is case-sensitive: A.PLC is another file.
    r.Remember("A.PLC", "/w");
    EXPECT_EQ(r.names[0], "A.PLC");
    EXPECT_EQ(r.names[1], "d.vdx");
    // The new front entry pushes the /other a.plc down to entry 3 and drops the /w a.plc.
    EXPECT_EQ(r.folders[3], "/other");

    // Found at entry 1: nothing moves.
    r.Remember("A.PLC", "/w");
    EXPECT_EQ(r.names[1], "d.vdx");
}

TEST_F(RecentFilesTest, FilesHoldFourCrLfLinesEach) {
    RecentFiles r;
    r.Remember("a.plc", dir_.string());
    r.Remember("b.plc", dir_.string());
    r.Remember("a.plc", dir_.string());
    ASSERT_TRUE(SaveRecentFiles(r, dir_.string()));
    // Empty entries still get their own line, so each file here holds four lines.
    EXPECT_EQ(Read(kRecentNamesFile), "a.plc\r\nb.plc\r\n\r\n\r\n");
    EXPECT_EQ(Read(kRecentFoldersFile), dir_.string() + "\r\n" + dir_.string() + "\r\n\r\n\r\n");

    const RecentFiles back = LoadRecentFiles(dir_.string());
    EXPECT_EQ(back.names, r.names);
    EXPECT_EQ(back.folders, r.folders);
}

TEST_F(RecentFilesTest, MissingNamesFileCreatesBothFilesEmpty) {
    Write(kRecentFoldersFile, "/kept\r\n\r\n\r\n\r\n");
    const RecentFiles r = LoadRecentFiles(dir_.string());
    EXPECT_EQ(r.Count(), 0);
    // When the names file is missing, both files are rewritten empty and the folder that was there
    // is discarded.
    EXPECT_EQ(Read(kRecentNamesFile), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(Read(kRecentFoldersFile), "\r\n\r\n\r\n\r\n");
}

TEST_F(RecentFilesTest, ReadingKeepsWholeNamesAndClosesGaps) {
    // A name of 255 characters must come back whole.
    const std::string longName(251, 'n');
    // No folders file, a gap in the names, a line without its line end, and LF-only lines.
    Write(kRecentNamesFile, "one.plc\n\n" + longName + ".plc\r\nlast.vdx");
    const RecentFiles r = LoadRecentFiles(dir_.string());
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.names[0], "one.plc");
    EXPECT_EQ(r.names[1], longName + ".plc");
    EXPECT_EQ(r.names[2], "last.vdx");
    // Without a folders file, every folder reads as empty.
    EXPECT_EQ(r.folders[0], "");
}

TEST(RecentFilesText, ItemTextsNumberFolderAndName) {
    const std::string sep(1, PathSeparator());
    // The format takes the number, the folder, the separator character and the name, in that
    // order; a 299-character folder and a 79-character name are not cut.
    EXPECT_EQ(RecentItemText("&%d. %s%c%s", 1, "/w", "a.plc"), "&1. /w" + sep + "a.plc");
    EXPECT_EQ(RecentItemText("&%d %s%c%s", 2, "/w", "b.vdx"), "&2 /w" + sep + "b.vdx");
    const std::string folder(299, 'f'), name(79, 'x');
    EXPECT_EQ(RecentItemText("&%d %s%c%s", 4, folder, name), "&4 " + folder + sep + name);
}

} // namespace
