/*
 * Saves and loads parameter and comparison documents through temporary files. The tests check the
 * exact bytes written, the conversion of older layouts, the correction of out-of-range values, the
 * loading of single comparison sources, truncated files, and files with hostile bytes. The fixture
 * gives each test its own directory and resets the document to model 1205. Save and Load share one
 * header, so a load changes header fields that later steps read. OldFile and one test build older
 * layouts byte by byte with ByteWriter.
 */
#include "model/document_file.h"
#include "model/parameter_file.h"
#include "model/text_stream.h"
#include "params/comparison.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

ParameterCode Code(int key) { return ParameterCode::FromKey(key); }

class ParameterFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The directory name joins the process id and the test name, so neither concurrent runs
        // nor the tests of one run share files; TearDown deletes it.
        dir = fs::temp_directory_path() / ("kelmora_params_" + std::to_string(::getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // With true, the fresh document's 3-00 is 50.00 Hz, as NewDocumentSavedAtOnce checks.
        ResetParameterDocument(*doc, 1205, true);
        header.kind = DocumentKind::InverterParameters;
        header.modelCode = 1205;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Copies the shared header but writes its own model code, so the fixture's header keeps its
    // model until a load overwrites it.
    std::string Save(const std::string& name, ParameterDocument& params, int32_t model = 1205) {
        DocumentHeader h = header;
        h.modelCode = model;
        EXPECT_TRUE(SaveDocument(Path(name), h, *program, params).Ok());
        return Path(name);
    }

    // The load writes into the fixture's doc and header, including header.modified and the model
    // code.
    LoadResult Load(const std::string& path) {
        return LoadDocument(path, header, *program, *doc);
    }

    static std::string Bytes(const std::string& path) {
        std::string raw;
        EXPECT_TRUE(ReadFileBytes(path, raw));
        return raw;
    }

    void Write(const std::string& path, const std::string& bytes) { ASSERT_TRUE(WriteFileReplacing(path, bytes)); }

    // A parameter file as an older version wrote it: its row list lacks `missing` and holds
    // `entries` entries, the values set as given.
    std::string OldFile(const char* header14, const std::vector<int>& missing, int entries,
                        const std::vector<std::pair<int, int32_t>>& values) {
        // Layout: 14 header bytes, model 401 as four digits, and the row count as three. Then come
        // `entries` three-byte row entries (flag, group, index) padded with zeros, one packed
        // value set, the station lines with slot 3 named, and 8 title lines with the first one
        // set.
        ByteWriter out;
        out.PutBytes(reinterpret_cast<const uint8_t*>(header14), 14);
        out.PutDigits(401, 4);
        out.PutDigits(kParameterCount - static_cast<int>(missing.size()), 3);
        int written = 0;
        for (int p = 0; p < kParameterCount; ++p) {
            ParameterCode code = PositionToCode(p);
            if (std::find(missing.begin(), missing.end(), code.Key()) != missing.end()) continue;
            RowListEntry e = RowListEntry::For(code, 1);
            const uint8_t b[3] = {e.flag, e.group, e.index};
            out.PutBytes(b, 3);
            ++written;
        }
        for (; written < entries; ++written) {
            const uint8_t zero[3] = {0, 0, 0};
            out.PutBytes(zero, 3);
        }
        std::vector<uint8_t> set(kPackedValueSetBytes, 0);
        for (auto [key, value] : values) {
            auto packed = PackValue(value);
            // Each group takes 90 bytes, thirty three-byte values, so key 510 lands at 5 x 90 + 10
            // x 3 = 480.
            std::copy(packed.begin(), packed.end(), set.begin() + (key / 100) * 90 + (key % 100) * 3);
        }
        out.PutBytes(set.data(), set.size());
        for (int i = 0; i < kStationSlots; ++i) out.PutLine(i == 3 ? "Pump 3" : "");
        for (int i = 0; i < 8; ++i) out.PutLine(i == 0 ? "Old title" : "");
        return out.Bytes();
    }

    fs::path dir;
    std::unique_ptr<ParameterDocument> doc = std::make_unique<ParameterDocument>();
    std::unique_ptr<LadderProgram> program = std::make_unique<LadderProgram>();
    DocumentHeader header;
};

TEST(PackedValue, PacksFiveDigitsAndTheSign) {
    // Five decimal digits are packed one per nibble, with the top nibble marking a negative sign:
    // 36000 is 03 60 00 and -5 is 10 00 05. 123456 loses its sixth digit and reads back as 23456.
    struct Case {
        int32_t value;
        std::array<uint8_t, 3> bytes;
        int32_t readBack;
    } cases[] = {
        {36000, {0x03, 0x60, 0x00}, 36000}, {50, {0x00, 0x00, 0x50}, 50},
        {0, {0x00, 0x00, 0x00}, 0},         {99999, {0x09, 0x99, 0x99}, 99999},
        {1000, {0x00, 0x10, 0x00}, 1000},   {123456, {0x02, 0x34, 0x56}, 23456},
        {-5, {0x10, 0x00, 0x05}, -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackValue(c.value), c.bytes) << c.value;
        EXPECT_EQ(UnpackValue(c.bytes.data()), c.readBack) << c.value;
    }
}

TEST_F(ParameterFileTest, NewDocumentSavedAtOnce) {
    std::string path = Save("new.vdx", *doc, 201);
    std::string raw = Bytes(path);
    // After the version header come the model as four digits and the row count as three (0201 and
    // 156), and the row list starts at byte 21.
    EXPECT_EQ(raw.substr(0, 14), "VVELDRVer:1.70");
    EXPECT_EQ(raw.substr(14, 7), "0201156");
    // One entry per code in position order, each flagged 1, and the rest of the kRowListEntries
    // entries zero.
    for (int p = 0; p < kRowListEntries; ++p) {
        RowListEntry expected = p < kParameterCount ? RowListEntry::For(PositionToCode(p), 1) : RowListEntry{};
        RowListEntry got{uint8_t(raw[21 + 3 * p]), uint8_t(raw[22 + 3 * p]), uint8_t(raw[23 + 3 * p])};
        EXPECT_EQ(got, expected) << p;
    }
    // 3-00 = 50.00 Hz at row (3, 0) of the value set.
    EXPECT_EQ(raw.substr(561 + 3 * 90, 3), std::string("\x00\x50\x00", 3));
    // The value set starts at 21 + 180 x 3 = 561 and takes 1440 bytes, so the text lines start at
    // 2001; an empty line is written as \r\r\n.
    EXPECT_EQ(raw.substr(2001, 3), "\r\r\n");
    // After the values come 263 empty lines: 255 station descriptions and 8 title lines.
    EXPECT_EQ(raw.size(), 2001u + (255 + 8) * 3);
}

TEST_F(ParameterFileTest, SaveAndLoadKeepsEverything) {
    doc->set.Row(Code(300)).setting = 4550;
    doc->set.Row(Code(1500)).setting = 403;
    // When saved, the 70 characters are cut to the 64 a slot holds.
    doc->stationDescriptions[7] = std::string(70, 'd'); // longer than a slot holds
    doc->stationDescriptions[8] = "Conveyor";
    header.title[TitleField::Title] = "Line 2";
    std::string path = Save("kept.vdx", *doc, 403);

    auto other = std::make_unique<ParameterDocument>();
    // Replacing the document with one reset for model 201 without 50 Hz defaults means every value
    // checked below must come from the file.
    ResetParameterDocument(*other, 201, false);
    *doc = *other;
    header.Use50HzDefaults = false;
    LoadResult result = Load(path);
    ASSERT_TRUE(result.Ok());
    EXPECT_FALSE(result.converted);
    EXPECT_FALSE(header.modified);
    EXPECT_EQ(header.modelCode, 403);
    EXPECT_EQ(header.title[TitleField::Title], "Line 2");
    EXPECT_EQ(doc->set.modelCode, 403);
    EXPECT_EQ(doc->parameterCount, 156);
    EXPECT_FALSE(doc->IsComparison());
    EXPECT_EQ(doc->set.Row(Code(300)).setting, 4550);
    // Defaults follow the file's model and the current frequency choice; settings stay.
    EXPECT_EQ(doc->set.Row(Code(300)).defaultValue, 6000);
    EXPECT_EQ(doc->set.Row(Code(7)).defaultValue, 4400);
    EXPECT_EQ(doc->set.Row(Code(1)).setting, 2200);
    EXPECT_EQ(doc->stationDescriptions[7], std::string(64, 'd'));
    EXPECT_EQ(doc->stationDescriptions[8], "Conveyor");
    EXPECT_EQ(doc->set.RowList(), DefaultRowList());
    EXPECT_EQ(doc->set.Row(Code(0)).name, "Control Mode");
}

TEST_F(ParameterFileTest, OldVersionsGainTheirMissingRows) {
    // Versions 1.00, 1.10 and 1.20 each lack some codes and have row lists of 150, 155 or 180
    // entries. The value set follows the row list, so its offset depends on the version.
    struct Case {
        const char* header;
        std::vector<int> missing;
        int entries;
    } cases[] = {
        {"VVELDRVer:1.00", {208, 406, 510, 511, 1207, 1208}, 150},
        {"VVELDRVer:1.10", {406, 510, 511, 1207, 1208}, 155},
        {"VVELDRVer:1.20", {510, 511}, 180},
    };
    for (const Case& c : cases) {
        std::string path = Path("old.vdx");
        // Conversion and correction meet here: 3-11 at 250 reads as 50 and 5-10 at 0 reads as
        // 1000, while 3-00 at 4000 is kept.
        Write(path, OldFile(c.header, c.missing, c.entries, {{311, 250}, {510, 0}, {300, 4000}}));
        LoadResult result = Load(path);
        ASSERT_TRUE(result.Ok()) << c.header;
        EXPECT_TRUE(result.converted);
        // A converted file raises notice 1033 with caption 1003 and leaves the document marked
        // modified.
        EXPECT_EQ(result.noticeId, 1033);
        EXPECT_EQ(result.noticeCaptionId, 1003);
        EXPECT_TRUE(header.modified);
        EXPECT_EQ(doc->parameterCount, 156) << c.header;
        EXPECT_EQ(doc->set.RowList(), DefaultRowList()) << c.header;
        EXPECT_EQ(doc->set.Row(Code(311)).setting, 50);
        EXPECT_EQ(doc->set.Row(Code(510)).setting, 1000);
        EXPECT_EQ(doc->set.Row(Code(300)).setting, 4000);
        EXPECT_EQ(doc->stationDescriptions[3], "Pump 3");
        EXPECT_EQ(header.title[TitleField::Title], "Old title");
    }
    // The inserted rows of a 1.00 file sit where the current list has them.
    const int positions[] = {25, 62, 73, 74, 137, 138};
    // In the current order these positions are 2-08, 4-06, 5-10, 5-11, 12-07 and 12-08.
    const int keys[] = {208, 406, 510, 511, 1207, 1208};
    Write(Path("v100.vdx"), OldFile("VVELDRVer:1.00", {208, 406, 510, 511, 1207, 1208}, 150, {}));
    ASSERT_TRUE(Load(Path("v100.vdx")).Ok());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(doc->set.RowList()[positions[i]], RowListEntry::For(Code(keys[i]), 1));
}

TEST_F(ParameterFileTest, ValueCorrectionsOnEveryRead) {
    struct Case {
        int32_t brake, ratio;
        int32_t brakeRead, ratioRead;
    } cases[] = {{250, 0, 50, 1000}, {200, 1, 200, 1}, {201, 9999, 50, 9999}};
    for (const Case& c : cases) {
        doc->set.Row(Code(311)).setting = c.brake;
        doc->set.Row(Code(510)).setting = c.ratio;
        std::string path = Save("c.vdx", *doc);
        ASSERT_TRUE(Load(path).Ok());
        EXPECT_FALSE(header.modified);
        EXPECT_EQ(doc->set.Row(Code(311)).setting, c.brakeRead);
        EXPECT_EQ(doc->set.Row(Code(510)).setting, c.ratioRead);
    }
}

TEST_F(ParameterFileTest, CompareFileRoundTripAndLayout) {
    auto a = std::make_unique<ParameterDocument>(*doc);
    auto b = std::make_unique<ParameterDocument>(*doc);
    // b differs from a only at 3-00 and 15-01, so the comparison keeps two rows.
    b->set.Row(Code(300)).setting = 4000;
    b->set.Row(Code(1501)).setting = 120;
    std::string pa = Save("first_file_with_a_long_name.vdx", *a);
    std::string pb = Save("b.vdx", *b);
    ASSERT_TRUE(CompareParameterFiles(*doc, CompareMode::FileWithFile, {pa, pb, ""}, 1205, true).ok);
    EXPECT_EQ(doc->parameterCount, 2);
    std::string pc = Save("ab.cmp", *doc);

    std::string raw = Bytes(pc);
    EXPECT_EQ(raw.substr(0, 14), "MVELDRVer:1.70");
    // A comparison file has no model field: the three-digit row count follows the header, then one
    // kind byte and one presence byte per file.
    EXPECT_EQ(raw.substr(14, 3), "002");
    EXPECT_EQ(raw.substr(17, 4), std::string("\x02\x01\x01\x00", 4));
    EXPECT_EQ(raw.substr(21, 34), "first_file_with_a_long_name.vdx\r\r\n");
    // The row list starts after name lines of 34, 8 and 3 bytes; the third is the absent file's
    // empty line.
    const std::size_t rowList = 21 + 34 + 8 + 3;
    EXPECT_EQ(raw[rowList + 3 * 26], 1);    // 3-00 differs
    EXPECT_EQ(raw[rowList + 3 * 25], 0);    // 2-08 does not
    // There are three value sets of 1440 bytes, one per file column, followed only by the 8 title
    // lines.
    EXPECT_EQ(raw.size(), rowList + 540 + 3 * 1440 + 8 * 3);

    ResetParameterDocument(*doc, 1205, true);
    LoadResult result = Load(pc);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.kind, FileKind::Comparison);
    EXPECT_FALSE(result.converted);
    EXPECT_EQ(doc->compareMode, CompareMode::FileWithFile);
    EXPECT_EQ(doc->filePresent, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(doc->fileNames[0], "first_file_with_a_long_name.vdx");
    EXPECT_EQ(doc->fileNames[1], "b.vdx");
    EXPECT_EQ(doc->parameterCount, 2);
    // The setting column holds the first file's 50.00 Hz and the second column holds file b's
    // 40.00 Hz.
    EXPECT_EQ(doc->set.Row(Code(300)).setting, 5000);
    EXPECT_EQ(doc->set.Row(Code(300)).secondValue, 4000);
    EXPECT_EQ(BuildCompareTexts(*doc), 2);
    EXPECT_EQ(doc->set.listTexts.code[0], " 3-00");
    EXPECT_EQ(doc->set.listTexts.code[1], "15-01");
}

TEST_F(ParameterFileTest, OldCompareFileInsertsUnflaggedRows) {
    // A 1.20 compare file: no notice, 5-10 and 5-11 come in without the differs flag.
    ByteWriter out;
    // The hand-built 1.20 layout: three name lines, then a 180-entry row list without 5-10 and
    // 5-11 in which only 3-00 is flagged, then three zeroed value sets and 8 empty title lines.
    out.PutBytes(reinterpret_cast<const uint8_t*>("MVELDRVer:1.20"), 14);
    out.PutDigits(1, 3);
    const uint8_t kindAndFiles[4] = {2, 1, 1, 0};
    out.PutBytes(kindAndFiles, 4);
    out.PutLine("a.vdx");
    out.PutLine("b.vdx");
    out.PutLine("");
    int written = 0;
    for (int p = 0; p < kParameterCount; ++p) {
        ParameterCode code = PositionToCode(p);
        if (code.Key() == 510 || code.Key() == 511) continue;
        RowListEntry e = RowListEntry::For(code, code.Key() == 300 ? 1 : 0);
        const uint8_t bytes[3] = {e.flag, e.group, e.index};
        out.PutBytes(bytes, 3);
        ++written;
    }
    for (; written < 180; ++written) out.PutBytes(reinterpret_cast<const uint8_t*>("\0\0\0"), 3);
    std::vector<uint8_t> values(3 * kPackedValueSetBytes, 0);
    out.PutBytes(values.data(), values.size());
    for (int i = 0; i < 8; ++i) out.PutLine("");
    Write(Path("old.cmp"), out.Bytes());

    LoadResult result = Load(Path("old.cmp"));
    ASSERT_TRUE(result.Ok());
    EXPECT_FALSE(result.converted);
    EXPECT_EQ(result.noticeId, 0);
    EXPECT_FALSE(header.modified);
    EXPECT_EQ(doc->parameterCount, 1);
    EXPECT_EQ(doc->set.RowList()[73], RowListEntry::For(Code(510), 0));
    EXPECT_EQ(doc->set.RowList()[74], RowListEntry::For(Code(511), 0));
    // Inserting the two rows moves 6-00 to position 75.
    EXPECT_EQ(doc->set.RowList()[75], RowListEntry::For(Code(600), 0));
    // The columns of files that are present are corrected; the empty column of the file that is
    // not there keeps its zeros, as the file holds them.
    EXPECT_EQ(doc->set.Row(Code(510)).setting, 1000);
    EXPECT_EQ(doc->set.Row(Code(510)).secondValue, 1000);
    EXPECT_EQ(doc->set.Row(Code(510)).thirdValue, 0);
    EXPECT_EQ(BuildCompareTexts(*doc), 1);
}

TEST_F(ParameterFileTest, CompareSourcesAreReadAloneAndCheckedFirst) {
    Write(Path("v100.vdx"), OldFile("VVELDRVer:1.00", {208, 406, 510, 511, 1207, 1208}, 150, {{311, 250}}));
    auto set = std::make_unique<ParameterSet>(doc->set);
    // Slot 3 loads into the third column and rowLists[2]; the 1.00 layout is converted and 3-11
    // corrected from 250 to 50 in that column alone.
    CompareSourceResult source = LoadCompareSource(*set, 3, Path("v100.vdx"));
    ASSERT_TRUE(source.ok);
    EXPECT_TRUE(source.converted);
    EXPECT_EQ(set->rowLists[2], DefaultRowList());
    EXPECT_EQ(set->Row(Code(311)).thirdValue, 50);
    EXPECT_EQ(set->Row(Code(510)).thirdValue, 1000);
    EXPECT_EQ(set->Row(Code(311)).setting, 50) << "other columns stay";

    // A missing file, a ladder file and a file cut inside its values are all refused unchanged.
    std::string full = OldFile("VVELDRVer:1.70", {}, 180, {});
    Write(Path("cut.vdx"), full.substr(0, 1500));
    // This file differs from a parameter file in the first byte of its header.
    Write(Path("prog.plc"), " VELDRVer:1.00" + std::string(3000, '\0'));
    for (const char* name : {"missing.vdx", "cut.vdx", "prog.plc"}) {
        // A refused load must leave the set untouched, so it is compared with a snapshot taken
        // first.
        auto before = std::make_unique<ParameterSet>(*set);
        CompareSourceResult r = LoadCompareSource(*set, 1, Path(name));
        EXPECT_FALSE(r.ok) << name;
        EXPECT_EQ(r.messageId, 1010);
        EXPECT_EQ(r.captionId, 1011);
        EXPECT_EQ(set->Row(Code(300)).setting, before->Row(Code(300)).setting);
        EXPECT_EQ(set->rowLists[0], before->rowLists[0]);
    }
}

TEST_F(ParameterFileTest, TruncatedDocumentKeepsWhatWasRead) {
    std::string full = OldFile("VVELDRVer:1.70", {}, 180, {{300, 4321}});
    // The cut falls 300 bytes into the value set, past 3-00 at 561 + 270, so that value is read
    // while the station descriptions are lost.
    Write(Path("cut.vdx"), full.substr(0, 21 + 540 + 300));
    LoadResult result = Load(Path("cut.vdx"));
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(doc->set.Row(Code(300)).setting, 4321);
    EXPECT_EQ(doc->stationDescriptions[3], "");
}

} // namespace

TEST_F(ParameterFileTest, ValidFilesComeBackByteForByteAndHostileOnesSettleInOneLoad) {
    doc->set.Row(Code(300)).setting = 4550;
    doc->stationDescriptions[9] = std::string(64, 'd');
    header.title[TitleField::Remark1] = std::string(50, 'r');
    const std::string vdx = Bytes(Save("valid.vdx", *doc, 403));
    auto a = std::make_unique<ParameterDocument>(*doc);
    a->set.Row(Code(300)).setting = 6000;
    Save("a.vdx", *a);
    auto cmp = std::make_unique<ParameterDocument>();
    ResetParameterDocument(*cmp, 1205, true);
    // Built from valid.vdx and a.vdx in the first and third columns, this gives a valid comparison
    // file for the byte tests below.
    ASSERT_TRUE(CompareParameterFiles(*cmp, CompareMode::FilesWithDefault, {Path("valid.vdx"), "", Path("a.vdx")}, 401,
                                      false)
                    .ok);
    const std::string cmpBytes = Bytes(Save("valid.cmp", *cmp));

    // Valid files: nothing to report, and a save writes the same bytes.
    for (const std::string& bytes : {vdx, cmpBytes}) {
        Write(Path("in"), bytes);
        const LoadResult r = Load(Path("in"));
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.changes, std::vector<std::string>{});
        // Saving with the model the load put into header must reproduce the input exactly.
        EXPECT_EQ(Bytes(Save("out", *doc, header.modelCode)), bytes);
    }

    const std::size_t values = 561;  // the settings' packed values in a parameter file
    // Overwrites a copy at an offset. In a parameter file, 10 is the version digits and 18 the row
    // count; in a comparison file, 17 is the kind byte and 18 the first presence byte.
    auto with = [&](const std::string& base, std::size_t at, const std::string& put) {
        std::string b = base;
        b.replace(at, put.size(), put);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* change;
    };
    const Case cases[] = {
        {"digit above 9", with(vdx, values + 3 * 90, std::string("\x00\xAA\x00", 3)), "3-00, setting: bytes 00 AA 00"},
        {"six digits in 5-10", with(vdx, values + 5 * 90 + 10 * 3, std::string("\x0A\x00\x00", 3)),
         "5-10, setting: bytes 0A 00 00 are no packed value; read as 0"},
        {"negative zero", with(vdx, values, std::string("\x10\x00\x00", 3)), "0-00, setting: bytes 10 00 00"},
        {"3-11 above 200", with(vdx, values + 3 * 90 + 11 * 3, std::string("\x00\x02\x50", 3)),
         "3-11, setting: 250 is above 200; read as 50"},
        {"unknown version", with(vdx, 10, "9.99"), "header \"VVELDRVer:9.99\" written as"},
        {"count with a blank", with(vdx, 18, " 56"), "parameter count: field written as 056"},
        {"comparison kind 7", with(cmpBytes, 17, "\x07"), "comparison kind: byte 7 read as 2"},
        {"presence byte 5", with(cmpBytes, 18, "\x05"), "file 1: presence byte 5 written as 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Path("hostile"), c.bytes);
        // Each hostile file must still load and report a change that names the field. Then saving,
        // loading and saving again must give no changes and the same bytes.
        const LoadResult first = Load(Path("hostile"));
        ASSERT_TRUE(first.Ok());
        bool named = false;
        for (const std::string& change : first.changes) named = named || change.find(c.change) != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(first.changes);
        const std::string once = Bytes(Save("once", *doc, header.modelCode));
        const LoadResult second = Load(Path("once"));
        ASSERT_TRUE(second.Ok());
        EXPECT_EQ(second.changes, std::vector<std::string>{});
        EXPECT_EQ(Bytes(Save("twice", *doc, header.modelCode)), once);
    }
}
