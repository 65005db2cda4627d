/*
 * Tests reading and writing ladder program files. A golden file pins the writer's exact bytes and
 * is read back field by field; edited, truncated, oversized, refused and read-only files are
 * checked for what they keep, what changes they report and what they leave untouched. Each test
 * works in its own temporary folder, made in SetUp and removed in TearDown. Fixed offsets used
 * throughout: the digits after the 14-byte header at 14, grid byte pairs from 21, row kinds from
 * 983, function blocks from 1143, texts from kLadderTextOffset.
 */
#include "model/document_file.h"
#include "model/ladder_program.h"
#include "model/res_text.h"
#include "model/text_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The golden file sits in the test data folder given at build time.
const std::string kGolden = std::string(KELMORA_TEST_DATA) + "/golden_ladder.plc";

// Reads a whole file in binary so CR bytes are kept; a file that cannot be opened gives an empty
// string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LadderFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and test name so separate runs and tests do not
        // share files; removing it first clears anything an aborted run left.
        dir_ = fs::temp_directory_path() / ("kelmora_lf_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes in binary so CR and LF bytes land as given; the stream is a temporary closed at the
    // end of the statement, so the file is complete when the path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The program the golden file holds, built through the model's own setters.
void BuildGolden(DocumentHeader& h, LadderProgram& p) {
    // Starts from a reset program so only the settings below differ from a new document.
    ResetProgram(p, h);
    h.modelCode = 401;
    p.lines[0].SetContact(0, 'I', '1');
    p.lines[0].SetContact(1, 'm', 'A');
    p.lines[0].SetCoil(kCoilTypeNormal, 'T', '3');
    p.lines[1].SetContact(0, 'i', '2');
    p.lines[1].SetCoil(kCoilTypeRising, 'Q', '1');
    // Sets only the link; RefreshConnectors then derives the connector glyphs from the links.
    p.links[1][2] = kLinkVertical;
    RefreshConnectors(p);

    TimerRecord& t3 = p.blocks.Timer(3);
    t3.SetMode(2);
    t3.SetPreset1(1234);
    t3.SetResetInput({'I', '2'});
    t3.SetTimeBases(2, kTimeBase100ms, 0);
    p.blocks.ControlBlock(1).SetAccelTime(36000);
    AnalogCompareRecord& g2 = p.blocks.AnalogCompare(2);
    g2.SetModeAndSource(3, 3);
    g2.SetUpperLimit(10000);
    g2.SetLowerLimit(250);
    g2.SetUnit(3);

    // Symbol slot 0 belongs to I1; twelve_chars is exactly the twelve characters a symbol keeps.
    p.symbols.symbols[0] = "Start";
    p.symbols.symbols[SymbolIndex('M', 'A')] = "twelve_chars";
    // Comment rows 0 and 3 are marked in rowKinds and counted in commentCount, so the two agree.
    p.rowKinds[0] = 1;
    p.rowKinds[3] = 1;
    h.commentCount = 2;
    // 51 characters is the longest comment line that survives a load; one title field is 50 long.
    p.comments[0].lines = {std::string(51, 'A'), "second line", "", "last"};
    p.comments[3].lines[3] = "row four";
    h.title.fields = {"Pump station", "Firm", "", "1.00.00000", "2024-01-31", std::string(50, 'R'), "", "x"};
}

} // namespace

TEST_F(LadderFile, WriterProducesTheGoldenBytes) {
    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    BuildGolden(h, *p);
    const std::string golden = Slurp(kGolden);
    // The exact size is pinned first; the byte loop then reports the offset of the first
    // difference.
    ASSERT_EQ(golden.size(), 4621u);
    const std::string written = LadderFileBytes(h, *p);
    ASSERT_EQ(written.size(), golden.size());
    for (std::size_t i = 0; i < golden.size(); ++i) ASSERT_EQ(written[i], golden[i]) << "first difference at " << i;
}

TEST_F(LadderFile, ReaderTakesTheGoldenFileBack) {
    auto expected = std::make_unique<LadderProgram>();
    DocumentHeader expectedHeader;
    BuildGolden(expectedHeader, *expected);

    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    // Set to values a load must overwrite: the flag is cleared and the kind becomes the ladder
    // kind.
    h.modified = true;
    h.kind = DocumentKind::InverterParameters;
    const LoadResult r = LoadLadderDocument(kGolden, h, *p);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.kind, FileKind::Ladder);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(h.kind, DocumentKind::PlcLadder);
    EXPECT_FALSE(h.modified);
    EXPECT_EQ(h.fileName, "golden_ladder.plc");
    EXPECT_EQ(fs::path(h.folder), fs::absolute(fs::path(kGolden)).parent_path());
    EXPECT_EQ(h.modelCode, 401);
    EXPECT_EQ(h.commentCount, 2);
    EXPECT_EQ(h.title.fields, expectedHeader.title.fields);
    // Grid and link bytes are compared up to kGridBytesWithSpare, so the spare bytes past the grid
    // must match too.
    for (int i = 0; i < kGridBytesWithSpare; ++i) {
        ASSERT_EQ(p->GridByte(i), expected->GridByte(i)) << i;
        ASSERT_EQ(p->LinkByte(i), expected->LinkByte(i)) << i;
    }
    EXPECT_EQ(p->rowKinds.bytes, expected->rowKinds.bytes);
    for (int r2 = 0; r2 < kViewRows; ++r2) EXPECT_EQ(p->comments[r2].lines, expected->comments[r2].lines);
    EXPECT_EQ(p->symbols.symbols, expected->symbols.symbols);
    EXPECT_EQ(p->blocks.Timer(3).Preset1(), 1234);
    EXPECT_EQ(p->blocks.ControlBlock(1).AccelTime(), 36000);
    EXPECT_EQ(p->blocks.AnalogCompare(2).UpperLimit(), 10000);
    // Every record of every function block kind is compared byte for byte, not only the three set
    // in the golden program.
    for (int n = 1; n <= kRecordsPerKind; ++n)
        for (int k = 0; k < kFunctionBlockKinds; ++k) {
            const auto kind = static_cast<FunctionBlockKind>(k);
            EXPECT_EQ(p->blocks.Record(kind, n).bytes, expected->blocks.Record(kind, n).bytes);
        }
}

TEST_F(LadderFile, NewDocumentSavedAtOnce) {
    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    ResetProgram(*p, h);
    h.modified = true;
    const std::string path = Path("new.plc");
    ASSERT_TRUE(SaveLadderDocument(path, h, *p).Ok());
    EXPECT_FALSE(h.modified);
    const std::string bytes = Slurp(path);
    // A new document is 4443 bytes; after the 14-byte version header come four model-code digits
    // and three comment-count digits, "1205" and "000" here.
    EXPECT_EQ(bytes.size(), 4443u);
    EXPECT_EQ(bytes.substr(0, 14), " VELDRVer:1.00");
    EXPECT_EQ(bytes.substr(14, 7), "1205000");
    // Offset 2343 holds a CR CR LF line end.
    EXPECT_EQ(bytes.substr(2343, 3), "\r\r\n");

    // A model code of 201 is written zero-padded as 0201.
    h.modelCode = 201;
    ASSERT_TRUE(SaveLadderDocument(path, h, *p).Ok());
    EXPECT_EQ(Slurp(path).substr(14, 7), "0201000");
}

TEST_F(LadderFile, OverLongLinesAreCutAndLaterSectionsStayAligned) {
    std::string bytes = Slurp(kGolden);
    // Symbol I1 becomes 13 characters, the first comment line 60, the title 40.
    const std::size_t symbol = kLadderTextOffset;
    // Text lines end in CR CR LF, so the first symbol reads "Start" followed by those three bytes.
    ASSERT_EQ(bytes.substr(symbol, 8), "Start\r\r\n");
    bytes.replace(symbol, 5, "ABCDEFGHIJKLM");
    const std::size_t comment = bytes.find(std::string(51, 'A'));
    ASSERT_NE(comment, std::string::npos);
    // Nine B's before the 51 A's make a 60-character line; the load keeps its first 51 characters,
    // 9 B's and 42 A's.
    bytes.insert(comment, 9, 'B');
    const std::size_t title = bytes.find("Pump station");
    // The title grows from 12 to 40 characters and is read back cut to 26.
    bytes.replace(title, 12, std::string(40, 'P'));
    const std::string path = Write("long.plc", bytes);

    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    ASSERT_TRUE(LoadLadderDocument(path, h, *p).Ok());
    EXPECT_EQ(p->symbols.symbols[0], "ABCDEFGHIJKL");
    // The symbol after the cut one, the next comment line and the other title fields read
    // correctly, so the overlong texts shifted nothing after them.
    EXPECT_EQ(p->symbols.symbols[SymbolIndex('M', 'A')], "twelve_chars");
    EXPECT_EQ(p->comments[0].lines[0], std::string(9, 'B') + std::string(42, 'A'));
    EXPECT_EQ(p->comments[0].lines[1], "second line");
    EXPECT_EQ(p->comments[3].lines[3], "row four");
    EXPECT_EQ(h.title[TitleField::Title], std::string(26, 'P'));
    EXPECT_EQ(h.title[TitleField::Remark1], std::string(50, 'R'));
    EXPECT_EQ(h.title[TitleField::Remark3], "x");
}

TEST_F(LadderFile, HandMadeLineEndsAndCtrlZ) {
    // Lines ending in a bare line feed read the same; a Ctrl-Z ends the file there.
    std::string bytes = Slurp(kGolden);
    std::string lf;
    // Drops every CR from the text section onward but leaves CR bytes in the byte sections before
    // it untouched.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(i >= kLadderTextOffset && bytes[i] == '\r')) lf.push_back(bytes[i]);
    auto a = std::make_unique<LadderProgram>();
    auto b = std::make_unique<LadderProgram>();
    DocumentHeader ha, hb;
    ASSERT_TRUE(LoadLadderDocument(kGolden, ha, *a).Ok());
    ASSERT_TRUE(LoadLadderDocument(Write("lf.plc", lf), hb, *b).Ok());
    EXPECT_EQ(LadderFileBytes(hb, *b), LadderFileBytes(ha, *a));

    const std::size_t at = bytes.find("second line");
    // A Ctrl-Z after the six characters of "second" ends the read there: that line is cut, later
    // comments and the title stay empty, and the result is marked truncated.
    bytes.insert(at + 6, 1, '\x1A');
    const LoadResult r = LoadLadderDocument(Write("z.plc", bytes), hb, *b);
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(b->comments[0].lines[1], "second");
    EXPECT_EQ(b->comments[3].lines[3], "");
    EXPECT_EQ(hb.title[TitleField::Title], "");
}

TEST_F(LadderFile, TruncatedFilesKeepWhatWasRead) {
    const std::string golden = Slurp(kGolden);
    // Cuts in the header digits, the grid, the row kinds, the function blocks and the texts.
    for (std::size_t cut : {std::size_t{14}, std::size_t{16}, std::size_t{30}, std::size_t{1000}, std::size_t{1200},
                            std::size_t{2343}, std::size_t{2346}, std::size_t{4000}}) {
        SCOPED_TRACE(cut);
        auto p = std::make_unique<LadderProgram>();
        DocumentHeader h;
        const LoadResult r = LoadLadderDocument(Write("cut.plc", golden.substr(0, cut)), h, *p);
        ASSERT_TRUE(r.Ok());
        EXPECT_TRUE(r.truncated);
        // Whatever was read, the comment count stays within 0 to kMaxComments.
        EXPECT_GE(h.commentCount, 0);
        EXPECT_LE(h.commentCount, kMaxComments);
        // Pairs before the cut are kept; bytes after it are 0xFF. The connector glyphs follow
        // from the program.
        for (int i = 0; i < kGridBytesWithSpare; ++i) {
            // Connector bytes at positions 2, 5 and 8 of each line are rebuilt from the links, so
            // only the other grid bytes are compared with the file.
            if (i < kGridBytes && (i % kLineBytes == 2 || i % kLineBytes == 5 || i % kLineBytes == 8)) continue;
            // Grid byte i is stored as a pair at file offset 21 + 2 * i; a pair at or past the cut
            // reads as 0xFF.
            const std::size_t at = 21 + 2 * static_cast<std::size_t>(i);
            const auto expected = at < cut ? static_cast<std::uint8_t>(golden[at]) : std::uint8_t{0xFF};
            ASSERT_EQ(p->GridByte(i), expected) << i;
        }
        // The function blocks start at offset 1143, so any cut at or before it leaves Timer 1's
        // first byte at 0xFF.
        if (cut <= 1143) {
            EXPECT_EQ(p->blocks.Timer(1)[0], 0xFF);
        }
        if (cut <= kLadderTextOffset) {
            EXPECT_EQ(p->symbols.symbols[0], "");
        }
        // At 4000 the first comment is read in full while the title remarks, further on, are not.
        if (cut == 4000) {
            EXPECT_EQ(p->comments[0].lines[0], std::string(51, 'A'));
            EXPECT_EQ(h.title[TitleField::Remark1], "");
        }
        // Writing what was read must not fail either.
        EXPECT_TRUE(SaveLadderDocument(Path("out.plc"), h, *p).Ok());
    }
}

TEST_F(LadderFile, RowKindsAndCommentCountAreMadeToAgree) {
    std::string bytes = Slurp(kGolden);
    bytes.replace(18, 3, "099");         // the count field disagrees with the row kinds
    bytes[983 + 5] = static_cast<char>(0xFF);  // not a comment marker
    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    ASSERT_TRUE(LoadLadderDocument(Write("rows.plc", bytes), h, *p).Ok());
    // The count comes from the row kinds: rows 0 and 3 remain comments and the 0xFF on row 5 is
    // cleared to 0.
    EXPECT_EQ(h.commentCount, 2);
    EXPECT_EQ(p->rowKinds[5], 0);

    // More comment markers than a view can hold: 120 at most, none after the 40th program row.
    p->rowKinds.bytes.fill(1);
    // All 160 bytes marked give 120 comments, the most a view can hold.
    EXPECT_EQ(NormaliseRowKinds(*p), kMaxComments);
    p->rowKinds.bytes.fill(0);
    p->rowKinds[45] = 1;  // beyond the last view row of a program without comments
    p->rowKinds[10] = 1;
    // Row 10 as the only comment makes 41 view rows, so row 45 lies past the last one and is
    // cleared; the count returned is 1.
    EXPECT_EQ(NormaliseRowKinds(*p), 1);
    EXPECT_EQ(p->rowKinds[10], 1);
    EXPECT_EQ(p->rowKinds[45], 0);
}

TEST_F(LadderFile, HeaderRecognition) {
    struct Case {
        std::string header;
        FileKind kind;
    };
    // The first character tells the kind: blank for ladder, V for parameters, M for comparison;
    // any other first character, a changed tag, version 1.01 on a ladder header or a header cut
    // short is unknown.
    const Case cases[] = {
        {" VELDRVer:1.00", FileKind::Ladder},     {"VVELDRVer:1.70", FileKind::Parameters},
        {"VVELDRVer:1.00", FileKind::Parameters}, {"MVELDRVer:1.70", FileKind::Comparison},
        {" VELDRVer:1.01", FileKind::Unknown},    {"XVELDRVer:1.00", FileKind::Unknown},
        {" VELDXVer:1.00", FileKind::Unknown},    {" VELDR", FileKind::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(RecogniseHeader(c.header), c.kind) << c.header;
}

TEST_F(LadderFile, RefusedFilesChangeNothing) {
    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    p->lines[0].SetCoil(kCoilTypeNormal, 'Q', '1');
    h.fileName = "mine.plc";
    h.modified = true;
    const std::string before = LadderFileBytes(h, *p);

    struct Case {
        std::string path;
        FileOutcome outcome;
        int messageId;
    };
    std::string other = Slurp(kGolden);
    // Byte 13 is the last version digit, so this file claims 1.01 and is refused as not this
    // format.
    other[13] = '1';
    // Paths that cannot be opened give message 1010, files of the wrong format or too large give
    // 1015, and the parameter file is not supported and carries no message; each message comes
    // with caption 1011.
    const Case cases[] = {
        {Path("missing.plc"), FileOutcome::CannotOpen, 1010},
        {dir_.string(), FileOutcome::CannotOpen, 1010},
        {Write("empty.plc", ""), FileOutcome::NotThisFormat, 1015},
        {Write("text.plc", "hello world, this is not ours"), FileOutcome::NotThisFormat, 1015},
        {Write("v101.plc", other), FileOutcome::NotThisFormat, 1015},
        {Write("p.vdx", "VVELDRVer:1.70" + std::string(3000, '0')), FileOutcome::NotSupported, 0},
        // A good file with a megabyte behind it is no file of ours: refused, not held in memory.
        {Write("huge.plc", Slurp(kGolden) + std::string(kMaxDocumentFileBytes, 'x')), FileOutcome::NotThisFormat, 1015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const LoadResult r = LoadLadderDocument(c.path, h, *p);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.messageId, c.messageId);
        if (c.messageId) {
            EXPECT_EQ(r.captionId, 1011);
        }
        // Every refusal leaves the program bytes, file name and modified flag as they were.
        EXPECT_EQ(LadderFileBytes(h, *p), before);
        EXPECT_EQ(h.fileName, "mine.plc");
        EXPECT_TRUE(h.modified);
    }
    EXPECT_EQ(ResText(1015), "Error opening file !!\n\nIt is not VELDRIX(Ver 1.1)'s file format !!");
}

TEST_F(LadderFile, AReadOnlyFileIsNotReplaced) {
    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    h.kind = DocumentKind::PlcLadder;
    h.modified = true;
    const std::string kept = Write("kept.plc", "the old bytes");
    // Read-only for everyone, so the save must be refused rather than replace the file.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> paths = {kept};
#ifndef _WIN32
    // And through a link to it (links need rights on Windows that a test does not have).
    fs::create_symlink(kept, Path("link.plc"));
    paths.push_back(Path("link.plc"));
#endif
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Each save is refused as read-only with its message and caption, and the document stays
        // modified.
        const FileResult r = SaveLadderDocument(path, h, *p);
        EXPECT_EQ(r.outcome, FileOutcome::ReadOnly);
        EXPECT_EQ(r.messageId, res::kStrFileReadOnly);
        EXPECT_EQ(r.captionId, 1011);
        EXPECT_TRUE(h.modified);
    }
    EXPECT_EQ(Slurp(kept), "the old bytes");
    EXPECT_EQ(ResText(res::kStrFileReadOnly), "The file is read-only; it was not replaced.");
    // Writable again, it is saved as ever.
    fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(SaveLadderDocument(kept, h, *p).Ok());
    EXPECT_FALSE(h.modified);
}

TEST_F(LadderFile, AFailedSaveReportsAndKeepsModified) {
    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    h.modified = true;
    // A path whose folder does not exist cannot be written; the flag stays set.
    const FileResult r = SaveLadderDocument(Path("no/such/folder/x.plc"), h, *p);
    EXPECT_EQ(r.outcome, FileOutcome::CannotWrite);
    EXPECT_EQ(r.messageId, 1010);
    EXPECT_EQ(r.captionId, 1011);
    EXPECT_TRUE(h.modified);

    h.kind = DocumentKind::InverterParameters;  // no parameter document in this tool
    // A parameter document is refused before any file is created.
    EXPECT_EQ(SaveLadderDocument(Path("x.vdx"), h, *p).outcome, FileOutcome::NotSupported);
    EXPECT_FALSE(fs::exists(Path("x.vdx")));
    EXPECT_TRUE(h.modified);
}

TEST_F(LadderFile, SavedFilesReadBackToTheSameBytes) {
    // Bytes that the text stream translates (a line feed in a byte section) still survive.
    auto p = std::make_unique<LadderProgram>();
    DocumentHeader h;
    BuildGolden(h, *p);
    // A line feed inside a function block record; the saved file must give it back unchanged.
    p->blocks.Timer(9)[15] = '\n';
    const std::string path = Path("rt.plc");
    ASSERT_TRUE(SaveLadderDocument(path, h, *p).Ok());
    auto q = std::make_unique<LadderProgram>();
    DocumentHeader g;
    ASSERT_TRUE(LoadLadderDocument(path, g, *q).Ok());
    EXPECT_EQ(q->blocks.Timer(9)[15], '\n');
    EXPECT_EQ(LadderFileBytes(g, *q), LadderFileBytes(h, *p));
}

TEST_F(LadderFile, ValidFilesComeBackByteForByteAndWithoutChanges) {
    // Programs a person can make: the golden one, a new one, a comment after the last program
    // line (the last view row), 120 comments up to view row 160, texts at their full length.
    struct Case {
        const char* name;
        void (*build)(DocumentHeader&, LadderProgram&);
    };
    const Case cases[] = {
        {"golden", [](DocumentHeader& h, LadderProgram& p) { BuildGolden(h, p); }},
        {"new",
         [](DocumentHeader& h, LadderProgram& p) {
             ResetProgram(p, h);
             RefreshConnectors(p);
         }},
        {"comment on the last view row",
         [](DocumentHeader& h, LadderProgram& p) {
             BuildGolden(h, p);
             p.rowKinds[42] = 1;  // rows 0 and 3 are comments: 40 program rows stand above row 42
             p.comments[42].lines = {"after the last rung", "", "", "end"};
             h.commentCount = 3;
         }},
        {"120 comments",
         [](DocumentHeader& h, LadderProgram& p) {
             BuildGolden(h, p);
             ClearComments(p, h);
             // Rows 40 to 159 are the 120 comments, after the 40 program rows at 0 to 39.
             for (int r = 40; r < kViewRows; ++r) {
                 p.rowKinds[r] = 1;
                 p.comments[r].lines = {std::string(51, static_cast<char>('a' + r % 26)), "", "x", ""};
             }
             h.commentCount = kMaxComments;
             // Every symbol at its 12-character limit and every title field at its capacity.
             for (auto& s : p.symbols.symbols) s = std::string(12, 'S');
             for (int i = 0; i < kTitleFieldCount; ++i) h.title.fields[i] = std::string(kTitleFieldCapacity[i], 'T');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = std::make_unique<LadderProgram>();
        DocumentHeader h;
        c.build(h, *p);
        const std::string bytes = LadderFileBytes(h, *p);
        auto q = std::make_unique<LadderProgram>();
        DocumentHeader g;
        const LoadResult r = LoadLadderDocument(Write("valid.plc", bytes), g, *q);
        ASSERT_TRUE(r.Ok());
        // A valid file loads with no reported changes and, saved again, gives back the same bytes.
        EXPECT_EQ(r.changes, std::vector<std::string>{});
        EXPECT_EQ(g.commentCount, h.commentCount);
        EXPECT_EQ(q->rowKinds.bytes, p->rowKinds.bytes);
        ASSERT_TRUE(SaveLadderDocument(Path("again.plc"), g, *q).Ok());
        EXPECT_EQ(Slurp(Path("again.plc")), bytes);
    }
}

TEST_F(LadderFile, HostileFilesSettleInOneLoadAndSayWhatChanged) {
    const std::string golden = Slurp(kGolden);
    struct Case {
        const char* name;
        std::string bytes;
        const char* change;  // part of one reported change
    };
    // Overwrites bytes of the golden file at an offset, keeping its length.
    auto with = [&](std::size_t at, const std::string& put) {
        std::string b = golden;
        b.replace(at, put.size(), put);
        return b;
    };
    // With 40 program rows and 2 comments the view ends at row 41, so a marker on row 45 is past
    // it.
    std::string lastRow = golden;  // a comment marker on row 45 although the file states 2
    lastRow[983 + 45] = 1;
    std::string crInGrid = golden;
    // An inserted CR shifts every byte after offset 30 by one.
    crInGrid.insert(30, 1, '\r');
    std::string bareLf = golden;
    bareLf.replace(kLadderTextOffset + 5, 3, "\n");  // "Start\r\r\n" -> "Start\n"
    // The model code at 14 is four digits and the comment count at 18 three; a blank in either is
    // rewritten zero-padded. Offset 21 + 2 * 14 + 1 is the link byte paired with grid byte 14.
    const Case cases[] = {
        {"count field says 99", with(18, "099"), "comment count: the file states 99, its rows hold 2"},
        {"row kind 0xFF", with(983 + 5, "\xFF"), "row kinds: 1 view rows"},
        {"comment past the view", lastRow, "row kinds: 1 view rows"},
        {"model digits with a blank", with(14, " 401"), "model code: field written as 0401"},
        {"count digits with a blank", with(18, " 02"), "comment count: field written as 002"},
        {"link byte 5 at a connector", with(21 + 2 * 14 + 1, "\x05"), "link marks: 1 connector bytes"},
        {"glyph that disagrees with the links", with(21 + 2 * 2, "\x09"), "connectors: "},
        {"stray CR in the grid", crInGrid, "line ends or CR bytes"},
        {"bare line feed", bareLf, "line ends or CR bytes"},
        {"long symbol", with(kLadderTextOffset, "Start_is_far_too_long\r\r\n"), "symbol I1: cut to 12"},
        {"bytes after the end", golden + "tail", "4 bytes after the last title line dropped"},
        {"ends early", golden.substr(0, 3000), "the file ends early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = std::make_unique<LadderProgram>();
        DocumentHeader h;
        const LoadResult first = LoadLadderDocument(Write("hostile.plc", c.bytes), h, *p);
        ASSERT_TRUE(first.Ok());
        bool named = false;
        // Passes if any reported change contains the expected text.
        for (const std::string& change : first.changes) named = named || change.find(c.change) != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(first.changes);
        EXPECT_LE(h.commentCount, kMaxComments);
        // What a save writes is a valid file: read again it changes nothing.
        ASSERT_TRUE(SaveLadderDocument(Path("once.plc"), h, *p).Ok());
        const std::string once = Slurp(Path("once.plc"));
        auto q = std::make_unique<LadderProgram>();
        DocumentHeader g;
        const LoadResult second = LoadLadderDocument(Path("once.plc"), g, *q);
        ASSERT_TRUE(second.Ok());
        // The saved file is a fixed point: loading it reports no changes and writes the same bytes
        // again.
        EXPECT_EQ(second.changes, std::vector<std::string>{});
        EXPECT_EQ(LadderFileBytes(g, *q), once);
    }
}
