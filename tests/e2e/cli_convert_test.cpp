// kelmora-cli convert, show and the writing commands on files that are not what they should be:
// every change is said, a second conversion changes nothing, and no target but a file is written.
#include "support/cli_fixture.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(Cli("compare " + P("p.vdx") + " " + P("q.vdx") + " -o " + P("c.cmp")).status, 0);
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

    int converted = 0;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE("fixture " + std::to_string(i));
        Write("in.bin", fixtures[i]);
        const CliResult first = Cli("convert " + P("in.bin") + " " + P("once.bin"));
        if (first.status != 0) {
            // A program with a coil used twice is not written, as Save As refuses it; it says so.
            EXPECT_NE(first.err.find("Double Used !!"), std::string::npos) << first.err;
            continue;
        }
        ++converted;
        const std::string once = Slurp(P("once.bin"));
        if (once != fixtures[i]) {
            EXPECT_FALSE(first.err.empty()) << "a silent change";
        }
        const CliResult second = Cli("convert " + P("once.bin") + " " + P("twice.bin"));
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.err, "");
        EXPECT_EQ(Slurp(P("twice.bin")), once);
    }
    EXPECT_GT(converted, 60);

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
    ASSERT_EQ(Cli("compare " + P("a.vdx") + " " + P("b.vdx") + " -o " + P("ab.cmp")).status, 0);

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
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
    const std::vector<std::string> commands = {
        "convert " + kGolden + " ",
        "new ladder --model 401 -o ",
        "new params --model 401 -o ",
        "compare " + P("a.vdx") + " " + P("a.vdx") + " -o ",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        // A dangling link is written through: the file it names is made.
        fs::remove(P("made"));
        fs::remove(P("link"));
        fs::create_symlink(P("made"), P("link"));
        const CliResult linked = Cli(command + P("link"));
        EXPECT_EQ(linked.status, 0) << linked.err;
        EXPECT_TRUE(fs::is_symlink(P("link")));
        EXPECT_TRUE(fs::is_regular_file(P("made")));

        // A FIFO, also behind a link, is refused with the file message and left as it is.
        fs::remove(P("to_pipe"));
        fs::create_symlink(P("pipe"), P("to_pipe"));
        for (const char* target : {"pipe", "to_pipe"}) {
            const CliResult refused = Cli(command + P(target));
            EXPECT_EQ(refused.status, 1);
            EXPECT_NE(refused.err.find("Error opening file !!"), std::string::npos) << refused.err;
        }
        EXPECT_TRUE(fs::is_fifo(P("pipe")));

        // A read-only file, also behind a link, is refused and keeps its bytes and its mark.
        fs::remove(P("locked"));
        fs::remove(P("to_locked"));
        Write("locked", "kept");
        fs::permissions(P("locked"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::create_symlink(P("locked"), P("to_locked"));
        for (const char* target : {"locked", "to_locked"}) {
            const CliResult refused = Cli(command + P(target));
            EXPECT_EQ(refused.status, 1);
            EXPECT_NE(refused.err.find(P(target) + ": The file is read-only; it was not replaced."), std::string::npos)
                << refused.err;
        }
        EXPECT_EQ(Slurp(P("locked")), "kept");
        EXPECT_EQ(fs::status(P("locked")).permissions() & fs::perms::all,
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
