// kelmora-cli convert, show and the writing commands on files that are not what they should be:
// every change is said, a second conversion changes nothing, and no target but a file is written.
#include "support/cli_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <vector>

namespace fs = std::filesystem;

namespace {

using CliConvert = CliTest;

const std::string kGolden = std::string(KELMORA_TEST_DATA) + "/golden_ladder.plc";
const std::string kOldFile = std::string(KELMORA_TEST_DATA) + "/old_v100.vdx";

std::string With(std::string bytes, std::size_t at, const std::string& put) {
    if (at + put.size() <= bytes.size()) bytes.replace(at, put.size(), put);
    return bytes;
}

} // namespace

// The hostile files: hand-made faults of each kind of file, and seeded random damage to them.
TEST_F(CliConvert, EveryChangeIsSaidAndASecondConversionChangesNothing) {
    ASSERT_EQ(Cli("new params --model 401 --60hz -o " + P("p.vdx")).status, 0);
    ASSERT_EQ(Cli("new params --model 401 -o " + P("q.vdx")).status, 0);
    ASSERT_EQ(Cli("compare " + P("p.vdx") + " " + P("q.vdx") + " -o " + P("c.cmp")).status, 1);
    const std::string golden = Slurp(kGolden), vdx = Slurp(P("p.vdx")), cmp = Slurp(P("c.cmp"));

    std::vector<std::string> fixtures = {
        golden, vdx, cmp, Slurp(kOldFile),
        With(golden, 18, "099"),                       // comment count the rows do not bear out
        With(golden, 983 + 45, std::string(1, '\x01')),  // a comment no view can show
        With(golden, 14, " 401"),                      // model digits with a blank
        With(golden, 21 + 2 * 14 + 1, "\x05"),         // a link mark that is neither 0 nor 3
        golden.substr(0, 3000),                        // ends early
        golden + "tail",                               // bytes after the end
        With(vdx, 561 + 3 * 90, std::string("\x00\xAA\x00", 3)),  // no packed value
        With(vdx, 561 + 5 * 90 + 30, std::string("\x0A\x00\x00", 3)),  // six digits in 5-10
        With(vdx, 561 + 3 * 90 + 33, std::string("\x00\x02\x50", 3)),  // 3-11 = 250
        With(vdx, 10, "9.99"),                         // a version nobody wrote
        With(cmp, 17, "\x07"),                         // comparison kind 7
    };
    std::mt19937 random(20240131);
    const std::string nasty = std::string("\r\n\x1A\xFF\x00 09", 9);
    for (const std::string* base : {&golden, &vdx, &cmp}) {
        for (int n = 0; n < 25; ++n) {
            std::string bytes = *base;
            const int faults = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < faults; ++f) {
                // Past the header: a damaged header is refused, not converted.
                const std::size_t at = 14 + random() % (bytes.size() - 14);
                bytes[at] = random() % 2 ? nasty[random() % nasty.size()] : static_cast<char>(random() % 256);
            }
            fixtures.push_back(bytes);
        }
    }

    int converted = 0, texts = 0;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE("fixture " + std::to_string(i));
        Write("in.bin", fixtures[i]);
        // The output is named for what it holds.
        const std::string ext = fixtures[i][0] == 'V' ? ".vdx" : fixtures[i][0] == 'M' ? ".cmp" : ".plc";
        const std::string onceName = "once" + ext, twiceName = "twice" + ext;
        const CliResult first = Cli("convert " + P("in.bin") + " " + P(onceName));
        if (first.status != 0) {
            // A program with a coil used twice is not written, as Save As refuses it; it says so.
            EXPECT_NE(first.err.find("Double Used !!"), std::string::npos) << first.err;
            continue;
        }
        ++converted;
        const std::string once = Slurp(P(onceName));
        if (once != fixtures[i]) {
            EXPECT_FALSE(first.err.empty()) << "a silent change";
        }
        const CliResult second = Cli("convert " + P(onceName) + " " + P(twiceName));
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.err, "");
        EXPECT_EQ(Slurp(P(twiceName)), once);
        if (ext != ".vdx") continue;
        // The text form and back gives the file's bytes again, damaged fields and all, and the text
        // made from that file is the same text.
        ++texts;
        ASSERT_EQ(Cli("convert " + P(onceName) + " " + P("t.txt")).status, 0);
        const CliResult back = Cli("convert " + P("t.txt") + " " + P("back.vdx"));
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.err, "");
        EXPECT_EQ(Slurp(P("back.vdx")), once);
        ASSERT_EQ(Cli("convert " + P("back.vdx") + " " + P("t2.txt")).status, 0);
        EXPECT_EQ(Slurp(P("t2.txt")), Slurp(P("t.txt")));
    }
    EXPECT_GT(converted, 60);
    EXPECT_GT(texts, 20);

    // What is said names the change.
    Write("count.plc", fixtures[4]);
    EXPECT_NE(Cli("convert " + P("count.plc") + " " + P("o.plc")).err.find(
                  "comment count: the file states 99, its rows hold 2 comment rows"),
              std::string::npos);
    Write("brake.vdx", fixtures[12]);
    EXPECT_NE(Cli("convert " + P("brake.vdx") + " " + P("o.vdx")).err.find("3-11, setting: 250 is above 200; read as 50"),
              std::string::npos);
}

TEST_F(CliConvert, ShowPrintsOnlyWhatTheFileHolds) {
    ASSERT_EQ(Cli("new params --model 401 --60hz -o " + P("a.vdx")).status, 0);
    ASSERT_EQ(Cli("new params --model 401 -o " + P("b.vdx")).status, 0);
    ASSERT_EQ(Cli("compare " + P("a.vdx") + " " + P("b.vdx") + " -o " + P("ab.cmp")).status, 1);

    const CliResult vdx = Cli("show " + P("a.vdx"));
    ASSERT_EQ(vdx.status, 0) << vdx.err;
    EXPECT_NE(vdx.out.find("frequency base: not stored"), std::string::npos) << vdx.out;
    EXPECT_EQ(vdx.out.find("50 Hz"), std::string::npos);

    const CliResult cmp = Cli("show " + P("ab.cmp"));
    ASSERT_EQ(cmp.status, 0) << cmp.err;
    EXPECT_NE(cmp.out.find("defaults: not stored"), std::string::npos) << cmp.out;
    EXPECT_EQ(cmp.out.find("1205"), std::string::npos);
    EXPECT_EQ(cmp.out.find("Default"), std::string::npos);

    const CliResult json = Cli("show --json " + P("ab.cmp"));
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"defaultsModel\":null"), std::string::npos);
    EXPECT_NE(json.out.find("\"use50Hz\":null"), std::string::npos);
    EXPECT_NE(json.out.find("\"default\":null"), std::string::npos);
}

#ifndef _WIN32
// FIFOs, symbolic links and ulimit are POSIX things.
TEST_F(CliConvert, OnlyRegularFilesAreWrittenWhateverTheTargetIs) {
    ASSERT_EQ(Cli("new params --model 401 -o " + P("a.vdx")).status, 0);
    // Each output named as what it holds; compare answers a failure with 3, as diff's trouble.
    const struct {
        std::string command, ext;
        int failed;
    } commands[] = {
        {"convert " + kGolden + " ", ".plc", 1},
        {"new ladder --model 401 -o ", ".plc", 1},
        {"new params --model 401 -o ", ".vdx", 1},
        {"convert " + P("a.vdx") + " ", ".txt", 1},
        {"compare " + P("a.vdx") + " " + P("a.vdx") + " -o ", ".cmp", 3},
    };
    for (const auto& [command, ext, failed] : commands) {
        SCOPED_TRACE(command + ext);
        // A dangling link is written through: the file it names is made.
        fs::remove(P("made"));
        fs::remove(P("link" + ext));
        fs::create_symlink(P("made"), P("link" + ext));
        const CliResult linked = Cli(command + P("link" + ext));
        EXPECT_EQ(linked.status, 0) << linked.err;
        EXPECT_TRUE(fs::is_symlink(P("link" + ext)));
        EXPECT_TRUE(fs::is_regular_file(P("made")));

        // A FIFO, also behind a link, is refused with the file message and left as it is.
        if (!fs::exists(P("pipe" + ext))) {
            ASSERT_EQ(::mkfifo(P("pipe" + ext).c_str(), 0600), 0);
        }
        fs::remove(P("to_pipe" + ext));
        fs::create_symlink(P("pipe" + ext), P("to_pipe" + ext));
        for (const std::string& target : {"pipe" + ext, "to_pipe" + ext}) {
            const CliResult refused = Cli(command + P(target));
            EXPECT_EQ(refused.status, failed);
            EXPECT_NE(refused.err.find("Error opening file !!"), std::string::npos) << refused.err;
        }
        EXPECT_TRUE(fs::is_fifo(P("pipe" + ext)));

        // A read-only file, also behind a link, is refused and keeps its bytes and its mark.
        const std::string locked = "locked" + ext, toLocked = "to_locked" + ext;
        fs::remove(P(locked));
        fs::remove(P(toLocked));
        Write(locked, "kept");
        fs::permissions(P(locked), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::create_symlink(P(locked), P(toLocked));
        for (const std::string& target : {locked, toLocked}) {
            const CliResult refused = Cli(command + P(target));
            EXPECT_EQ(refused.status, failed);
            EXPECT_NE(refused.err.find(P(target) + ": The file is read-only; it was not replaced."), std::string::npos)
                << refused.err;
        }
        EXPECT_EQ(Slurp(P(locked)), "kept");
        EXPECT_EQ(fs::status(P(locked)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST_F(CliConvert, AHugeInputIsRefusedInLittleMemoryAndDroppedBytesAreCountedAsOnDisk) {
    // A gigabyte (sparse) behind a good header: refused with its true size, in far less memory
    // than the file.
    const std::string golden = Slurp(kGolden);
    Write("huge.plc", golden);
    fs::resize_file(P("huge.plc"), 1ull << 30);
    // A sanitizer maps terabytes of shadow memory at start, which no address-space limit allows:
    // there the refusal is checked without the limit.
    const std::string limit = kSanitized ? "" : "ulimit -v 400000; ";
    const std::string command = limit + std::string(KELMORA_BIN_DIR) + "/kelmora-cli convert " + P("huge.plc") + " " +
                                P("out.plc") + " 2>" + P("err");
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
    EXPECT_NE(Slurp(P("err")).find("1073741824 bytes; no ladder, parameter or compare file is larger than"),
              std::string::npos)
        << Slurp(P("err"));
    EXPECT_FALSE(fs::exists(P("out.plc")));
    EXPECT_EQ(Cli("show " + P("huge.plc")).status, 1);

    // What follows the last title line is counted as the bytes on disk: CRs and a Ctrl-Z with
    // what comes after it included.
    Write("tail.plc", golden + "tail\r\r\n\x1Ajunk");
    const CliResult r = Cli("convert " + P("tail.plc") + " " + P("out.plc"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("12 bytes after the last title line dropped"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(P("out.plc")), golden);
}
#endif

TEST_F(CliConvert, ShowEscapesControlCharactersFromTheFile) {
    // A title line holding a terminal's escape sequence and a bell, in a ladder and a parameter file.
    const std::string golden = Slurp(kGolden);
    const std::size_t title = golden.rfind("\r\r\n", golden.size() - 4) ;
    ASSERT_NE(title, std::string::npos);
    std::string plc = golden;
    plc.insert(title, "\x1B]0;owned\x07\x1B[2J");
    Write("esc.plc", plc);
    ASSERT_EQ(Cli("new params --model 401 -o " + P("p.vdx")).status, 0);
    std::string vdx = Slurp(P("p.vdx"));
    vdx.insert(vdx.size() - 3, "\x1B[31mred\x9B");
    Write("esc.vdx", vdx);
    for (const char* file : {"esc.plc", "esc.vdx"}) {
        SCOPED_TRACE(file);
        const CliResult r = Cli("show " + P(file));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
        EXPECT_EQ(r.out.find('\x07'), std::string::npos);
        EXPECT_EQ(r.out.find('\x9B'), std::string::npos);
    }
    EXPECT_NE(Cli("show " + P("esc.plc")).out.find("\\x1B]0;owned\\x07\\x1B[2J"), std::string::npos);
    EXPECT_NE(Cli("show " + P("esc.vdx")).out.find("\\x1B[31mred\\x9B"), std::string::npos);
}

// The text form of parameter files: each .vdx of the test data and every model's new file to text
// and back byte for byte; a hand-edited text converts; a text that would lose or invent a value is
// refused with its line; an output named for another kind is refused before anything is written.
TEST_F(CliConvert, ParameterFilesGoToTheirTextFormAndBackByteForByte) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(KELMORA_TEST_DATA))
        if (entry.path().extension() == ".vdx") files.push_back(entry.path().string());
    ASSERT_FALSE(files.empty());
    for (const char* model : {"201", "401", "1205"}) {
        const std::string path = P(std::string("new") + model + ".vdx");
        ASSERT_EQ(Cli(std::string("new params --60hz --model ") + model + " -o " + path).status, 0);
        files.push_back(path);
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // A file of an older version is converted on load: its bytes as this program writes them.
        ASSERT_EQ(Cli("convert " + file + " " + P("canon.vdx")).status, 0);
        const CliResult text = Cli("convert " + file + " " + P("t.txt"));
        ASSERT_EQ(text.status, 0) << text.err;
        const CliResult back = Cli("convert " + P("t.txt") + " " + P("back.vdx"));
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.err, "");
        EXPECT_EQ(Slurp(P("back.vdx")), Slurp(P("canon.vdx")));
        ASSERT_EQ(Cli("convert " + P("back.vdx") + " " + P("t2.txt")).status, 0);
        EXPECT_EQ(Slurp(P("t2.txt")), Slurp(P("t.txt")));
    }

    // The form itself: a header with the model, one "code = value  # name" a line, CR LF.
    ASSERT_EQ(Cli("convert " + kOldFile + " " + P("old.txt")).status, 0);
    const std::string text = Slurp(P("old.txt"));
    EXPECT_EQ(text.substr(0, text.find("0-01")), "# kelmora parameter file, text form 1\r\n"
                                                  "model = 401  # DRV4-001\r\n"
                                                  "0-00 = 0  # Control Mode\r\n");
    EXPECT_NE(text.find("\r\n3-11 = 5.0  # DC Injection Brake Level (%)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nstation 2 = Mixer\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nprint title = Old plant\r\n"), std::string::npos) << text;

    // Hand edits: another value, LF line ends, a comment line, blanks around the value.
    std::string edited = text;
    edited.replace(edited.find("3-11 = 5.0"), 10, "3-11 =   12.5 ");
    for (std::size_t at; (at = edited.find("\r\n")) != std::string::npos;) edited.erase(at, 1);
    edited.insert(edited.find("0-00"), "# changed for the new pump\n\n");
    Write("edited.txt", edited);
    ASSERT_EQ(Cli("convert " + P("edited.txt") + " " + P("edited.vdx")).status, 0);
    ASSERT_EQ(Cli("convert " + P("edited.vdx") + " " + P("edited2.txt")).status, 0);
    EXPECT_NE(Slurp(P("edited2.txt")).find("\r\n3-11 = 12.5  # DC Injection Brake Level (%)\r\n"), std::string::npos);
    EXPECT_NE(Cli("show " + P("edited.txt")).out.find("model: 401 (DRV4-001)"), std::string::npos);

    const auto lineOf = [&](const std::string& part) {
        return std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(text.find(part)), '\n') + 1);
    };
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const struct {
        std::string bytes, said;
    } bad[] = {
        {replaced("3-11 = 5.0", "3-11 = 5.05"), "line " + lineOf("3-11 =") + ": 3-11: \"5.05\" is not a value"},
        {replaced("3-11 = 5.0", "3-11 = 123456.0"), "line " + lineOf("3-11 =") + ": 3-11: 123456.0 does not fit a parameter file"},
        {replaced("3-11 = 5.0  # DC Injection Brake Level (%)\r\n", ""), "no line for parameter 3-11"},
        {replaced("3-11 = 5.0", "3-10 = 5.0"), "line " + lineOf("3-11 =") + ": \"3-10\" again (first on line"},
        {replaced("3-11 = 5.0", "3-11: 5.0"), "not \"KEY = VALUE\""},
        {replaced("3-11 = 5.0", "speed = 5.0"), "unknown key \"speed\""},
        {replaced("model = 401", "model = four"), "model: \"four\" is not a model code"},
        {replaced("model = 401  # DRV4-001\r\n", ""), "no \"model = CODE\" line"},
        {replaced("print title = Old plant", "print title = " + std::string(40, 'x')), "longer than 26 characters"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.said);
        Write("bad.txt", b.bytes);
        const CliResult r = Cli("convert " + P("bad.txt") + " " + P("bad.vdx"));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("bad.txt: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(b.said), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(P("bad.vdx")));
    }

    for (const std::string& args : {"convert " + kOldFile + " " + P("a.json"), "convert " + kGolden + " " + P("x.vdx"),
                                    "convert " + kOldFile + " " + P("x.plc"), "new ladder --model 401 -o " + P("x.txt"),
                                    "new params --model 401 -o " + P("x.plc")}) {
        SCOPED_TRACE(args);
        const CliResult r = Cli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(" is written as ."), std::string::npos) << r.err;
    }
    for (const char* name : {"a.json", "x.vdx", "x.plc", "x.txt"}) EXPECT_FALSE(fs::exists(P(name))) << name;
}
