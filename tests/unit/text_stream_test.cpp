#include "model/text_stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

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
        path_ = fs::temp_directory_path() / ("kelmora_ts_" + std::to_string(getpid()) + "_" +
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

#ifndef _WIN32
// A name of the longest length a folder holds is saved and replaced like any other (Windows paths
// that long need more than the name, so this is a POSIX check).
TEST(WriteFileReplacing, TheLongestFileNameSaves) {
    TempDir dir;
    for (std::size_t length : {246u, 255u}) {
        SCOPED_TRACE(length);
        const std::string path = dir.File(std::string(length - 4, 'n') + ".plc");
        ASSERT_TRUE(WriteFileReplacing(path, "first"));
        ASSERT_TRUE(WriteFileReplacing(path, "second"));
        EXPECT_EQ(Slurp(path), "second");
        fs::remove(path);
        EXPECT_EQ(dir.Count(), 0u);
    }
}
#endif

// The same bytes on disk on every system: no CR put before a line feed, nothing cut at a Ctrl-Z, and
// a save over a file that is there replaces it. (A text-mode stream, and rename(), which does not
// replace on Windows, each broke one of these.) A read-only file is refused and kept.
TEST(WriteFileReplacing, BytesReachTheDiskAsTheyAreAndReplaceTheFileThere) {
    TempDir dir;
    const std::string path = dir.File("b.vdx");
    ByteWriter w;
    w.Put('a');
    w.Put('\n');
    w.PutLine("text");
    w.Put(kCtrlZ);
    w.Put('z');
    w.Put('\r');
    const std::string bytes = w.Bytes();
    ASSERT_EQ(bytes, std::string("a\r\ntext\r\r\n\x1Az\r"));
    ASSERT_TRUE(WriteFileReplacing(path, "an older file, longer than the new one\n"));
    ASSERT_TRUE(WriteFileReplacing(path, bytes));
    EXPECT_EQ(fs::file_size(path), bytes.size());
    EXPECT_EQ(Slurp(path), bytes);
    std::string back;
    ASSERT_TRUE(ReadFileBytes(path, back));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(dir.Count(), 1u);

    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteRefusal why = WriteRefusal::None;
    EXPECT_FALSE(WriteFileReplacing(path, "x", &why));
    EXPECT_EQ(why, WriteRefusal::ReadOnly);
    EXPECT_EQ(Slurp(path), bytes);
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// Setting a file size limit, FIFOs, device nodes and symbolic links as these tests make them are
// POSIX things.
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

#endif

TEST(WriteFileReplacing, RefusesFoldersAndMissingFolders) {
    TempDir dir;
    EXPECT_FALSE(WriteFileReplacing(dir.File(""), "x"));
    EXPECT_FALSE(WriteFileReplacing(dir.File("missing/a.plc"), "x"));
    std::string out = "unchanged";
    EXPECT_FALSE(ReadFileBytes(dir.File("none.plc"), out));
    EXPECT_FALSE(ReadFileBytes(dir.File(""), out));
    EXPECT_EQ(out, "unchanged");
}

TEST(ByteReader, CountsWhatARewriteWouldChange) {
    struct Case {
        const char* name;
        std::string raw;
        int formChanges;
        std::size_t unread;
    };
    // One byte, a line feed byte, a text line; then the same with one fault each.
    const Case cases[] = {
        {"the writer's own form", "a\r\nab\r\r\n", 0, 0},
        {"line feed byte without its CR", "a\nab\r\r\n", 1, 0},
        {"CR before a plain byte", "\ra\r\nab\r\r\n", 1, 0},
        {"line ending in CR LF", "a\r\nab\r\n", 1, 0},
        {"CR inside the text", "a\r\na\rb\r\r\n", 1, 0},
        {"last line without its end", "a\r\nab", 1, 0},
        {"CRs and a tail after Ctrl-Z", "a\r\nab\r\r\n\r\x1Azz", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader r(c.raw);
        EXPECT_EQ(r.Get(), 'a');
        EXPECT_EQ(r.Get(), '\n');
        EXPECT_EQ(r.GetLine(5), "ab");
        EXPECT_EQ(r.FormChanges(), c.formChanges);
        EXPECT_EQ(r.UnreadRawBytes(), c.unread);
    }
    ByteReader cut("abcdef\r\r\n");
    EXPECT_EQ(cut.GetLine(3), "abc");
    EXPECT_TRUE(cut.LastLineCut());

    struct Digits {
        std::string field;
        bool canonical;
    };
    for (const Digits& d : {Digits{"0401", true}, Digits{" 401", false}, Digits{"401x", false}, Digits{"-001", false},
                            Digits{"0000", true}}) {
        ByteReader r(d.field);
        r.GetDigits(4);
        EXPECT_EQ(r.LastDigitsCanonical(), d.canonical) << d.field;
    }
}

#ifndef _WIN32
TEST(WriteFileReplacing, OnlyRegularFilesAreWrittenWhateverThePathIs) {
    TempDir dir;
    const std::string fifo = dir.File("fifo"), loop = dir.File("loop"), other = dir.File("other");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("loop", loop);  // a link to itself
    fs::create_symlink(loop, other);
    fs::create_directories(dir.File("folder"));

    // A dangling link, relative or absolute, makes the file it names; a chain is followed.
    fs::create_symlink("made.plc", dir.File("relative"));
    fs::create_symlink(dir.File("sub/deep.plc"), dir.File("absolute"));
    fs::create_directories(dir.File("sub"));
    fs::create_symlink(dir.File("relative"), dir.File("chain"));
    EXPECT_TRUE(WriteFileReplacing(dir.File("relative"), "one"));
    EXPECT_EQ(Slurp(dir.File("made.plc")), "one");
    EXPECT_TRUE(fs::is_symlink(dir.File("relative")));
    EXPECT_TRUE(WriteFileReplacing(dir.File("absolute"), "two"));
    EXPECT_EQ(Slurp(dir.File("sub/deep.plc")), "two");
    EXPECT_TRUE(WriteFileReplacing(dir.File("chain"), "three"));
    EXPECT_EQ(Slurp(dir.File("made.plc")), "three");
    EXPECT_TRUE(fs::is_symlink(dir.File("chain")));

    // Anything else is refused and left as it was: a FIFO (also behind a link), a link loop, a
    // link to a folder, a link into a folder that is not there.
    fs::create_symlink(fifo, dir.File("to_fifo"));
    fs::create_symlink(dir.File("folder"), dir.File("to_folder"));
    fs::create_symlink(dir.File("nowhere/x.plc"), dir.File("to_nowhere"));
    for (const char* name : {"fifo", "to_fifo", "loop", "other", "to_folder", "to_nowhere"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteFileReplacing(dir.File(name), "x"));
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir.File("to_fifo")));
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));

    // A device node, where this user may make one: refused the same way.
    const std::string device = dir.File("null");
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        EXPECT_FALSE(WriteFileReplacing(device, "x"));
        struct stat st {};
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    // Reading a FIFO does not wait for a writer: it is no file of ours.
    std::string out = "unchanged";
    EXPECT_FALSE(ReadFileBytes(fifo, out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(ReadFileBytes(loop, out));
}
#endif
