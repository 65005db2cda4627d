#include "model/text_stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("kelmora_ts_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::size_t Count() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), {})); }

private:
    fs::path path_;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ByteWriter, TranslatesLineFeedsAndWritesTextLines) {
    ByteWriter w;
    w.Put('a');
    w.Put('\n');
    w.Put(0x1A);  // byte sections pass everything but the line feed unchanged
    w.PutDigits(201, 4);
    w.PutDigits(12345, 4);  // too wide: the low digits stay
    w.PutLine("ab");
    w.PutLine("");
    w.PutLine("abcdef", 3);
    w.PutLine("x\ry\nz\x1A", -1);  // would break the line structure: left out
    EXPECT_EQ(w.Bytes(), std::string("a\r\n\x1A") + "0201" + "2345" + "ab\r\r\n" + "\r\r\n" + "abc\r\r\n" +
                             "xyz\r\r\n");
}

TEST(ByteReader, DropsCarriageReturnsAndStopsAtCtrlZ) {
    ByteReader r(std::string("a\r\rb\nc\x1A") + "ignored");
    EXPECT_EQ(r.Size(), 4u);
    EXPECT_EQ(r.Get(), 'a');
    EXPECT_EQ(r.Get(), 'b');
    EXPECT_EQ(r.Get(), '\n');
    EXPECT_EQ(r.Get(), 'c');
    EXPECT_FALSE(r.RanPastEnd());
    EXPECT_EQ(r.Get(), 0xFF);
    EXPECT_TRUE(r.RanPastEnd());
}

TEST(ByteReader, LinesAreCutButConsumedWhole) {
    ByteReader r("abcdefgh\r\r\nnext\nlast");
    EXPECT_EQ(r.GetLine(3), "abc");
    EXPECT_EQ(r.GetLine(12), "next");
    EXPECT_EQ(r.GetLine(12), "last");  // no line feed before the end
    EXPECT_FALSE(r.RanPastEnd());
    EXPECT_EQ(r.GetLine(12), "");
    EXPECT_TRUE(r.RanPastEnd());
}

TEST(ByteReader, DigitsAsAtoiReadsThem) {
    struct Case {
        std::string field;
        int expected;
    };
    const Case cases[] = {{"1205", 1205}, {"0401", 401}, {" 12x", 12}, {"abcd", 0}, {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0}};
    for (const Case& c : cases) {
        ByteReader r(c.field);
        EXPECT_EQ(r.GetDigits(4), c.expected) << c.field;
        EXPECT_EQ(r.Position(), 4u);
    }
    ByteReader shortField("12");
    EXPECT_EQ(shortField.GetDigits(4), 12);
    EXPECT_TRUE(shortField.RanPastEnd());
}

TEST(WriteFileReplacing, ReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("a.plc");
    ASSERT_TRUE(WriteFileReplacing(path, "old contents"));
    ASSERT_TRUE(WriteFileReplacing(path, "new"));
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(dir.Count(), 1u);
    std::string back;
    ASSERT_TRUE(ReadFileBytes(path, back));
    EXPECT_EQ(back, "new");
    ASSERT_TRUE(ReadFileBytes(path, back, 2));
    EXPECT_EQ(back, "ne");
}

TEST(WriteFileReplacing, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("a.plc");
    ASSERT_TRUE(WriteFileReplacing(path, "old contents"));

    // A write that fails part way: the file size limit stops it after 100 bytes.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = WriteFileReplacing(path, std::string(5000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_EQ(Slurp(path), "old contents");
    EXPECT_EQ(dir.Count(), 1u);  // the temporary is gone
}

TEST(WriteFileReplacing, WritesThroughALink) {
    TempDir dir;
    const std::string real = dir.File("real.plc"), link = dir.File("link.plc");
    ASSERT_TRUE(WriteFileReplacing(real, "old"));
    fs::create_symlink(real, link);
    ASSERT_TRUE(WriteFileReplacing(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(real), "new");
}

TEST(WriteFileReplacing, RefusesFoldersAndMissingFolders) {
    TempDir dir;
    EXPECT_FALSE(WriteFileReplacing(dir.File(""), "x"));
    EXPECT_FALSE(WriteFileReplacing(dir.File("missing/a.plc"), "x"));
    std::string out = "unchanged";
    EXPECT_FALSE(ReadFileBytes(dir.File("none.plc"), out));
    EXPECT_FALSE(ReadFileBytes(dir.File(""), out));
    EXPECT_EQ(out, "unchanged");
}
