// kelmora-cli on ladder files, run as a user would run it.
#include "support/cli_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using CliLadder = CliTest;

// Golden ladder file under the build's test-data folder; the convert, show and error tests below
// read it and write changed copies of it.
const std::string kGolden = std::string(KELMORA_TEST_DATA) + "/golden_ladder.plc";

} // namespace

TEST_F(CliLadder, NewLadderWritesTheNewDocument) {
    // Model 1205 must give a 4443-byte document whose seven bytes from offset 14 read "1205000".
    CliResult r = Cli("new ladder --model 1205 -o " + P("a.plc"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = Slurp(P("a.plc"));
    EXPECT_EQ(bytes.size(), 4443u);
    EXPECT_EQ(bytes.substr(14, 7), "1205000");

    // Model 401 is padded to four digits in the same field: offset 14 reads "0401000", not
    // "401000".
    r = Cli("new ladder --model 401 -o " + P("b.plc"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Slurp(P("b.plc")).substr(14, 7), "0401000");

    // Status 2 is the usage-error code, as with the bad argument lists at the end; the output file
    // must not be created.
    r = Cli("new ladder --model 999 -o " + P("c.plc"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown model code"), std::string::npos);
    EXPECT_FALSE(fs::exists(P("c.plc")));
}

TEST_F(CliLadder, ConvertIsByteIdenticalForOurFilesAndNormalisesOthers) {
    // With a file already in the program's own form, convert must write it back byte for byte.
    CliResult r = Cli("convert " + kGolden + " " + P("out.plc"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(P("out.plc")), Slurp(kGolden));

    // A hand-made file with bare line feeds and a 13-character symbol comes out in our form.
    std::string hand = Slurp(kGolden);
    // Eight bytes at offset 2343 become fourteen, a 13-character symbol ending in a bare line
    // feed.
    hand.replace(2343, 8, "ABCDEFGHIJKLM\n");
    Write("hand.plc", hand);
    r = Cli("convert " + P("hand.plc") + " " + P("norm.plc"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string norm = Slurp(P("norm.plc"));
    // Normalising cuts the symbol to 12 characters and ends it with CR CR LF: 12 + 3 = 15 bytes
    // where the golden file has 8, so the file grows by 7.
    EXPECT_EQ(norm.substr(2343, 15), "ABCDEFGHIJKL\r\r\n");
    EXPECT_EQ(norm.size(), Slurp(kGolden).size() + 7);
}

TEST_F(CliLadder, ConvertRefusesADoubleUsedCoilAsSaveAsDoes) {
    std::string bytes = Slurp(kGolden);
    // Line 2 gets coil T3 too (grid bytes 21..23 of the pairs).
    bytes[21 + 2 * 22] = 'T';
    bytes[21 + 2 * 23] = '3';
    Write("double.plc", bytes);
    CliResult r = Cli("convert " + P("double.plc") + " " + P("out.plc"));
    // Status 1 and the save check's message; the output file must not be written.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Double Used !!\nT3 "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(P("out.plc")));
}

TEST_F(CliLadder, ShowListsTheProgram) {
    CliResult r = Cli("show " + kGolden);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* expected : {"model: 401 (", "001  I1 --+ mA ---        [T3]", "002  i2 --'               [^Q1]",
                                 "line 002 connector 1 joined to line 001", "T3  mode 2 \"On-delay timer mode 2\", preset 123.4 Sec",
                                 "F1  acc 3600.0 Sec", "G2  mode 3", "upper 1000, lower 25"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    // The plain listing must also show symbol comments, a comment's continuation line and the
    // title field.
    EXPECT_NE(r.out.find("MA  twelve_chars"), std::string::npos);
    EXPECT_NE(r.out.find("     ; second line"), std::string::npos);
    EXPECT_NE(r.out.find("Title:      Pump station"), std::string::npos);

    // The same program as JSON, checked by key and value strings rather than by a parser.
    r = Cli("show --json " + kGolden);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* expected : {"\"model\":401", "\"commentCount\":2", "\"text\":\"I1 --+ mA ---        [T3]\"",
                                 "\"verticalLinks\":[{\"line\":2,\"connector\":1}]", "\"MA\":\"twelve_chars\"",
                                 "\"title\":\"Pump station\"", "\"accelTenths\":36000"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected;

    // File texts are single code-page bytes: a byte above 0x7E leaves as its code point, never as
    // a broken UTF-8 byte that would make the whole document unreadable to a JSON parser.
    std::string bytes = Slurp(kGolden);
    const std::size_t at = bytes.find("Pump station");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = static_cast<char>(0xFC);
    Write("umlaut.plc", bytes);
    r = Cli("show --json " + P("umlaut.plc"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"title\":\"P\\u00fcmp station\""), std::string::npos) << r.out.substr(r.out.size() - 300);
}

TEST_F(CliLadder, ErrorsInTheProgramsWordsAndNoCrash) {
    // Load failures exit with status 1 and the program's own message text.
    CliResult r = Cli("show " + P("missing.plc"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error opening file !!"), std::string::npos);

    Write("foreign.plc", "just some text\n");
    r = Cli("show " + P("foreign.plc"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("It is not VELDRIX(Ver 1.1)'s file format !!"), std::string::npos);

    // A folder that does not exist makes writing fail with the same message as a missing input
    // file.
    r = Cli("convert " + kGolden + " " + P("no/folder/x.plc"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error opening file !!"), std::string::npos);

    // Cut files of every length up to the text part load and list.
    const std::string golden = Slurp(kGolden);
    // Each prefix, even one only 15 bytes long, must still load with status 0 and be marked
    // "truncated".
    for (std::size_t cut : {15u, 100u, 990u, 2000u, 2400u, 4600u}) {
        Write("cut.plc", golden.substr(0, cut));
        r = Cli("show --json " + P("cut.plc"));
        EXPECT_EQ(r.status, 0) << cut << r.err;
        EXPECT_NE(r.out.find("\"truncated\":true"), std::string::npos) << cut;
    }

    // Each of these fails with status 2: no command, missing operands, an unknown command, an
    // option without its value, or an unknown option.
    for (const std::string& args : {std::string(""), std::string("show"), std::string("convert a"), std::string("frobnicate"),
                                    std::string("new ladder --model"), std::string("show --bogus x")})
        EXPECT_EQ(Cli(args).status, 2) << args;
}
