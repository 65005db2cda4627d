// kelmora-cli on parameter and compare files, run as a user would run it.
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

using CliParams = CliTest;

// The listing line that starts with prefix.
std::string Line(const std::string& text, const std::string& prefix) {
    // Searches for a newline followed by prefix, so only a line start matches and the text's first
    // line never can. For example, in "a\n 3-11 X\nb" with prefix " 3-11 ", at is 1 and end is 9,
    // which gives substr(2, 7) == " 3-11 X".
    std::size_t at = text.find("\n" + prefix);
    if (at == std::string::npos) return {};
    // On the last line end is npos, so end - at - 1 exceeds what remains and substr stops at the
    // text's end.
    std::size_t end = text.find('\n', at + 1);
    return text.substr(at + 1, end - at - 1);
}

const std::string kOldFile = std::string(KELMORA_TEST_DATA) + "/old_v100.vdx";

} // namespace

TEST_F(CliParams, NewParamsAndShow) {
    ASSERT_EQ(Cli("new params --model 401 -o " + P("a.vdx")).status, 0);
    ASSERT_EQ(Cli("new params --model 401 --60hz -o " + P("b.vdx")).status, 0);
    const std::string bytes = Slurp(P("a.vdx"));
    // The first 21 bytes are compared as text. The convert step in OldFilesAreConvertedAndSaySo
    // expects the same prefix, so a converted file starts like a freshly made one.
    EXPECT_EQ(bytes.substr(0, 21), "VVELDRVer:1.700401156");

    CliResult shown = Cli("show " + P("b.vdx"));
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("model: 401 (DRV4-001)"), std::string::npos);
    EXPECT_NE(shown.out.find(" 3-00 Frequency Upper Limit (Hz)"), std::string::npos);
    // The 60 Hz file's 3-00 row is matched as printed, column spacing included. The whole listing
    // is printed on failure.
    EXPECT_NE(shown.out.find("60.00     50/60.00  0.01~650.00"), std::string::npos) << shown.out;

    CliResult json = Cli("show --json " + P("a.vdx"));
    ASSERT_EQ(json.status, 0);
    // JSON carries each code as a string and the model as a number. Only the first 300 characters
    // are printed on failure, to keep the log short.
    EXPECT_NE(json.out.find("\"code\":\"15-06\""), std::string::npos) << json.out.substr(0, 300);
    EXPECT_NE(json.out.find("\"model\":401"), std::string::npos);

    // An unknown model is a usage error with status 2, and no output file may be left behind.
    EXPECT_EQ(Cli("new params --model 425 -o " + P("c.vdx")).status, 2);
    EXPECT_FALSE(fs::exists(P("c.vdx")));
}

TEST_F(CliParams, CompareFilesAndWriteTheCompareFile) {
    ASSERT_EQ(Cli("new params --model 201 -o " + P("a.vdx")).status, 0);
    ASSERT_EQ(Cli("new params --model 201 -o " + P("same.vdx")).status, 0);
    ASSERT_EQ(Cli("new params --model 201 --60hz -o " + P("b.vdx")).status, 0);

    CliResult same = Cli("compare " + P("a.vdx") + " " + P("same.vdx"));
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("0 rows differ"), std::string::npos) << same.out;

    // With -o the comparison is also saved as a compare file, which show reads back below.
    CliResult diff = Cli("compare " + P("a.vdx") + " " + P("b.vdx") + " -o " + P("ab.cmp"));
    ASSERT_EQ(diff.status, 1) << diff.err;  // as diff: differences found
    EXPECT_NE(diff.out.find("7 rows differ"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find(" 3-00 Frequency Upper Limit (Hz)"), std::string::npos);
    // The length argument makes the expected value exactly 18 bytes, trailing control byte
    // included, so it matches substr(0, 18).
    EXPECT_EQ(Slurp(P("ab.cmp")).substr(0, 18), std::string("MVELDRVer:1.70007\x02", 18));

    // show accepts a compare file and reprints its summary, with the same 7-row count as the
    // compare that wrote it.
    CliResult shown = Cli("show " + P("ab.cmp"));
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("file with file"), std::string::npos);
    EXPECT_NE(shown.out.find("7 rows differ"), std::string::npos);

    // Against the defaults: a 60 Hz file differs from the 50 Hz defaults only.
    CliResult d50 = Cli("compare --defaults --model 201 " + P("b.vdx"));
    ASSERT_EQ(d50.status, 1) << d50.err;
    EXPECT_NE(d50.out.find("7 rows differ"), std::string::npos) << d50.out;
    // With --60hz the defaults match b.vdx, so no rows differ and the status is 0, as diff reports
    // no difference.
    CliResult d60 = Cli("compare --defaults --model 201 --60hz " + P("b.vdx") + " " + P("b.vdx"));
    EXPECT_NE(d60.out.find("0 rows differ"), std::string::npos) << d60.out;
    EXPECT_EQ(d60.status, 0);

    CliResult missing = Cli("compare " + P("a.vdx") + " " + P("gone.vdx"));
    EXPECT_EQ(missing.status, 3);  // could not compare: never taken for a difference
    EXPECT_NE(missing.err.find("Error opening file !!"), std::string::npos);
    EXPECT_EQ(Cli("compare --defaults --model 999 " + P("a.vdx")).status, 2);
}

TEST_F(CliParams, OldFilesAreConvertedAndSaySo) {
    // Showing an old file converts it on load. The listing names its version and the conversion,
    // and a notice also goes to standard error.
    CliResult shown = Cli("show " + kOldFile);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("version 1.00"), std::string::npos);
    EXPECT_NE(shown.out.find("converted"), std::string::npos);
    EXPECT_NE(shown.err.find("converted on load"), std::string::npos);
    // The whole 3-11 row is compared, so any change in its value, column widths or range breaks
    // the check.
    EXPECT_EQ(Line(shown.out, " 3-11 "), " 3-11 DC Injection Brake Level (%)                        5.0       5.0       0.0~20.0");
    EXPECT_NE(Line(shown.out, " 5-10 ").find("1.000     1.000"), std::string::npos);
    EXPECT_NE(shown.out.find("  2  Mixer"), std::string::npos);

    ASSERT_EQ(Cli("convert " + kOldFile + " " + P("new.vdx")).status, 0);
    const std::string bytes = Slurp(P("new.vdx"));
    EXPECT_EQ(bytes.substr(0, 21), "VVELDRVer:1.700401156");
    CliResult again = Cli("show " + P("new.vdx"));
    // Loading the converted file prints nothing to standard error and never mentions conversion,
    // which shows the conversion was stored in the written file.
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out.find("converted"), std::string::npos);
}

namespace {

TEST_F(CliParams, HelpPerCommandAndShortUsageErrors) {
    // Each asks for a command's or family's own help: status 0, that help on standard output.
    const struct {
        const char* args;
        const char* said;
    } help[] = {
        {"help get", "parameter codes such as 3-02"},
        {"get --help", "parameter codes such as 3-02"},
        {"help site restore", "--no-verify"},
        {"help site", "usage: kelmora-cli site scan SITE"},
        {"site --help", "kelmora-cli site restore SITE"},
        {"--version", "kelmora-cli 1."},
    };
    for (const auto& h : help) {
        // SCOPED_TRACE adds the arguments to any failure in this iteration, so a failed row names
        // its command.
        SCOPED_TRACE(h.args);
        const CliResult r = Cli(h.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(h.said), std::string::npos) << r.out;
    }
    // A usage error: its reason and a one-line hint, not the whole option list.
    const struct {
        const char* args;
        const char* said;
    } wrong[] = {
        {"get --station 1 3-02", "kelmora-cli get: --port is required\nkelmora-cli help get shows its usage and options\n"},
        {"site bogus", "kelmora-cli: unknown site command 'bogus'\n"},
        {"site", "kelmora-cli: site: which one? (kelmora-cli help site)\n"},
        {"help nothing", "kelmora-cli: help: no command 'nothing' (kelmora-cli --help lists them)\n"},
        {"frobnicate", "kelmora-cli: unknown command 'frobnicate' (kelmora-cli --help lists them)\n"},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.args);
        const CliResult r = Cli(w.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(w.said), std::string::npos) << r.err;
        // --one-by-one serves as a marker of the full option list; finding it means the whole
        // usage was printed instead of the one-line hint.
        EXPECT_EQ(r.err.find("--one-by-one"), std::string::npos) << "the whole option list";
    }
    // The top-level help's summaries start in one column.
    const CliResult top = Cli("--help");
    // npos means no column has been taken yet; the first entry found sets it.
    std::size_t column = std::string::npos;
    for (const char* words : {"  backup ", "  site restore ", "  new params ", "  get "}) {
        const std::size_t at = top.out.find(words);
        ASSERT_NE(at, std::string::npos) << words;
        // The offset runs from the entry's start to the first non-space after its words. For
        // example, if "  get " starts at 500 and its summary at 520, summary is 20. Every entry
        // begins with the same two spaces, so equal offsets mean one column.
        const std::size_t summary = top.out.find_first_not_of(' ', at + std::string(words).size()) - at;
        if (column == std::string::npos) column = summary;
        EXPECT_EQ(summary, column) << words;
    }
}

} // namespace
