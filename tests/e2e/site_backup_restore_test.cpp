// site backup and site restore on a small plant (site_fixture.h): the files hold what the drives
// hold, a second backup names what changed, restore writes only the drives that differ.
#include "site_fixture.h"

#include "model/document_file.h"
#include "params/parameter_set.h"

#include <nlohmann/json.hpp>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

struct Loaded {
    DocumentHeader header;
    std::unique_ptr<LadderProgram> program = std::make_unique<LadderProgram>();
    std::unique_ptr<ParameterDocument> params = std::make_unique<ParameterDocument>();
};

std::unique_ptr<Loaded> Load(const std::string& path) {
    auto f = std::make_unique<Loaded>();
    EXPECT_TRUE(LoadDocument(path, f->header, *f->program, *f->params).Ok()) << path;
    return f;
}

// Room for a parameter file but not for a ladder program: a small file system mounted on dir and
// filled up, or where none can be mounted, a limit on the size of the files a program writes.
class TightDisk {
public:
    explicit TightDisk(const std::string& dir) : dir_(dir) {
        fs::create_directories(dir);
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~TightDisk() {
        Release();
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    bool Tighten() {
        if (!mounted_) {
            ::getrlimit(RLIMIT_FSIZE, &saved_);
            rlimit tight = saved_;
            tight.rlim_cur = 3 * 1024;
            limited_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
            // A write past the limit fails instead of ending the program.
            std::signal(SIGXFSZ, SIG_IGN);
            return limited_;
        }
        struct statvfs v {};
        if (::statvfs(dir_.c_str(), &v) != 0) return false;
        const std::uintmax_t free = static_cast<std::uintmax_t>(v.f_bavail) * v.f_frsize;
        std::ofstream(dir_ + "/filler", std::ios::binary) << std::string(free - 4096, 'x');
        return ::statvfs(dir_.c_str(), &v) == 0 && static_cast<std::uintmax_t>(v.f_bavail) * v.f_frsize == 4096;
    }
    void Release() {
        if (limited_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        limited_ = false;
        std::error_code ec;
        fs::remove(dir_ + "/filler", ec);
    }

private:
    std::string dir_;
    bool mounted_ = false, limited_ = false;
    rlimit saved_{};
};

TEST_F(SiteTest, BackupSavesWhatEachDriveHoldsAndSaysWhatChanged) {
    CliResult r = Cli("site backup " + P("site.json") + " -o " + P("backup"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "bus line1 station 004 \"press\": failed: missing: no answer\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "bus down station 001 \"ghost\": failed: Port is open fail: tcp://127.0.0.1:1: Connection refused\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "bus line1 station 003 \"mixer\": saved, 401 (DRV4-001) Ver: 2.30, first backup\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "5 of 7 drives saved in ")) << r.out;
    EXPECT_TRUE(Has(r.err, "2 drives not backed up as read: bus line1 station 004 \"press\", bus down station 001 \"ghost\""))
        << r.err;

    // Every file holds the drive's values and carries its model.
    struct Drive {
        DriveServer* bus;
        int station;
        const char* folder;
        int model;
    };
    for (const Drive& d : {Drive{line1.get(), 1, "line1/001-pump", 201}, Drive{line1.get(), 2, "line1/002-fan", 201},
                           Drive{line1.get(), 3, "line1/003-mixer", 401}, Drive{line2.get(), 1, "line2/001-conveyor", 201},
                           Drive{line2.get(), 2, "line2/002-lift", 201}}) {
        const auto params = Load(P("backup/" + std::string(d.folder) + "/parameters.vdx"));
        const auto ladder = Load(P("backup/" + std::string(d.folder) + "/ladder.plc"));
        EXPECT_EQ(params->header.modelCode, d.model) << d.folder;
        EXPECT_EQ(ladder->header.modelCode, d.model) << d.folder;
        for (ParameterCode code : ParameterReadOrder())
            EXPECT_EQ(params->params->set.Row(code).setting, Param(*d.bus, d.station, code)) << d.folder << " " << CodeName(code);
    }
    EXPECT_EQ(Load(P("backup/line2/001-conveyor/parameters.vdx"))->params->set.Row({3, 2}).setting, kDrift302);
    EXPECT_FALSE(fs::exists(P("backup/line1/004-press"))) << "a missing drive leaves no folder";
    EXPECT_FALSE(fs::exists(P("backup/down")));

    nlohmann::json manifest = nlohmann::json::parse(Slurp(P("backup/manifest.json")));
    ASSERT_EQ(manifest["drives"].size(), 7u);
    const auto& mixer = manifest["drives"][2];
    EXPECT_EQ(mixer["state"], "saved");
    EXPECT_EQ(mixer["model"], 401);
    EXPECT_EQ(mixer["version"], 230);
    EXPECT_EQ(mixer["files"], (nlohmann::json{"line1/003-mixer/parameters.vdx", "line1/003-mixer/ladder.plc"}));
    EXPECT_EQ(mixer["failed"], nullptr);
    EXPECT_EQ(manifest["drives"][3]["state"], "failed");
    EXPECT_EQ(manifest["drives"][3]["failed"], "missing: no answer");
    EXPECT_EQ(manifest["drives"][6]["bus"], "down");
    EXPECT_EQ(manifest["drives"][6]["files"].size(), 0u);

    // The fan's 3-03 is changed on its keypad; the next backup says so and keeps the earlier files.
    const std::uint16_t before = Param(*line1, 2, {3, 3});
    SetParam(*line1, 2, {3, 3}, 123);
    r = Cli("site backup " + P("site.json") + " -o " + P("backup"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "bus line1 station 002 \"fan\": saved, 201 (DRV2-001) Ver: 2.30, differs from the previous "
                           "backup (kept in previous/): 1 parameter\n"
                           "    3-03  Deceleration Time #1 (Seconds)               before 10.0       now 12.3\n"))
        << r.out;
    for (const char* same : {"pump", "mixer", "conveyor", "lift"})
        EXPECT_TRUE(Has(r.out, std::string("\"") + same + "\": saved, ")) << same;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 9) << r.out;  // 7 drives, the change, the total
    EXPECT_EQ(Load(P("backup/line1/002-fan/parameters.vdx"))->params->set.Row({3, 3}).setting, 123);
    EXPECT_EQ(Load(P("backup/line1/002-fan/previous/parameters.vdx"))->params->set.Row({3, 3}).setting, before);
    EXPECT_FALSE(fs::exists(P("backup/line1/001-pump/previous")));
    manifest = nlohmann::json::parse(Slurp(P("backup/manifest.json")));
    EXPECT_EQ(manifest["drives"][0]["previous"], "same");
    EXPECT_EQ(manifest["drives"][1]["previous"], "differs");
    const nlohmann::json change = {{"code", "3-03"}, {"name", "Deceleration Time #1 (Seconds)"}, {"before", "10.0"}, {"now", "12.3"}};
    EXPECT_EQ(manifest["drives"][1]["changedParameters"], nlohmann::json::array({change}));

    // A link in the tree that leads out of it is not followed.
    const fs::path outside = fs::path(P("elsewhere"));
    fs::create_directories(outside);
    fs::remove_all(P("backup/line2"));
    fs::create_directory_symlink(outside, P("backup/line2"));
    r = Cli("site backup " + P("site.json") + " -o " + P("backup"));
    EXPECT_TRUE(Has(r.out, "bus line2 station 001 \"conveyor\": failed: ")) << r.out;
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(SiteTest, RestoreWritesOnlyTheDrivesThatDifferAndVerifiesThem) {
    const int liftWrites = Writes(*line2, 2);  // the fixture wrote its ladder and cleared it
    // A typo in the choice of drives is a usage error naming it, before any request.
    struct Bad {
        const char* choice;
        const char* error;
    };
    for (const Bad& b : {Bad{"nowhere:1", "--stations: \"nowhere:1\": the site has no bus \"nowhere\""},
                         Bad{"line2", "--stations: \"line2\": not BUS:LIST"},
                         Bad{"line2:1-", "--stations: \"line2:1-\": \"1-\" is not a list of stations 1..254"},
                         Bad{"line2:0", "--stations: \"line2:0\": \"0\" is not a list of stations 1..254"},
                         Bad{"line2:2-1", "--stations: \"line2:2-1\": \"2-1\" is not a list of stations 1..254"},
                         Bad{"line2:1 ", "--stations: \"line2:1 \": \"1 \" is not a list"},
                         Bad{"line2:9", "--stations: \"line2:9\": bus line2 has no station 009 in the site file"}}) {
        const CliResult r = Cli("site restore " + P("site.json") + " --stations line2:1 --stations '" + b.choice + "'");
        EXPECT_EQ(r.status, 2) << b.choice;
        EXPECT_TRUE(Has(r.err, b.error)) << r.err;
    }
    EXPECT_EQ(Writes(*line2, 1), 0);

    // A dry run says what would change and writes nothing.
    CliResult r = Cli("site restore " + P("site.json") + " --stations line2:1-2 --dry-run");
    EXPECT_EQ(r.status, 1) << r.err;  // as diff: drives would be written
    EXPECT_EQ(r.out, "bus line2 station 001 \"conveyor\": would write differs (1)\n"
                     "    3-02  Acceleration Time #1 (Seconds)               golden 10.0       drive 77.7\n"
                     "bus line2 station 002 \"lift\": would write differs (2)\n"
                     "    the ladder program differs\n"
                     "    the function blocks differ\n"
                     "dry run: 2 drives would be written, 0 as the golden files, nothing written\n");
    EXPECT_EQ(Writes(*line2, 1), 0);
    EXPECT_EQ(Writes(*line2, 2), liftWrites);

    // The whole site: the two drifted drives are written and verified; the drive of another model
    // is refused, the missing one and the bus that is down fail alone; nothing else is written to.
    r = Cli("site restore " + P("site.json"));
    EXPECT_EQ(r.status, 1);
    for (const char* line : {"bus line1 station 001 \"pump\": as the golden files, not written\n",
                             "bus line1 station 002 \"fan\": no golden files, not written\n",
                             "bus line1 station 003 \"mixer\": failed: not written: model 401 (DRV4-001), expected 201 "
                             "(DRV2-001)\n",
                             "bus line1 station 004 \"press\": failed: missing: no answer\n",
                             "bus line2 station 001 \"conveyor\": restored: 1 difference written, read back as the golden files\n",
                             "bus line2 station 002 \"lift\": restored: 2 differences written, read back as the golden files\n",
                             "bus down station 001 \"ghost\": failed: Port is open fail: tcp://127.0.0.1:1: Connection "
                             "refused\n",
                             "2 drives restored, 2 as the golden files\n"})
        EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
    EXPECT_TRUE(Has(r.err, "3 drives not restored: bus line1 station 003 \"mixer\", bus line1 station 004 \"press\", "
                           "bus down station 001 \"ghost\""))
        << r.err;
    EXPECT_EQ(Param(*line2, 1, {3, 2}), 100);
    for (int s : {1, 2, 3, 6}) EXPECT_EQ(Writes(*line1, s), 0) << s;
    EXPECT_GT(Writes(*line2, 1), 0);
    EXPECT_GT(Writes(*line2, 2), liftWrites);
    // Only the drifted parameter went to the conveyor: its ladder was right already.
    EXPECT_EQ(Writes(*line2, 1), 1);

    r = Cli("site check " + P("site.json"));
    EXPECT_TRUE(Has(r.out, "line2        001     conveyor         same\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "line2        002     lift             same\n")) << r.out;
}

// A small plant for the backup tree: line1 with the pump and the fan, line2 with the conveyor.
class BackupTreeTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        Write("tree.json", R"({"buses": [
  {"name": "line1", "port": ")" + port1 + R"(", "stations": [
    {"station": 1, "name": "pump", "model": 201}, {"station": 2, "name": "fan", "model": 201}]},
  {"name": "line2", "port": ")" + port2 + R"(", "stations": [{"station": 1, "name": "conveyor", "model": 201}]}]})");
        Write("fan.json", R"({"buses": [{"name": "line1", "port": ")" + port1 + R"(", "stations": [
    {"station": 2, "name": "fan", "model": 201}]}]})");
    }
    CliResult Backup(const std::string& site = "tree.json") { return Cli("site backup " + P(site) + " -o " + P("bk")); }
    std::string Bytes(const std::string& rel) { return Slurp(P("bk/" + rel)); }
    // The fan's 3-03 set on its keypad: the next backup differs from the one before.
    void TurnFan(std::uint16_t v) { SetParam(*line1, 2, {3, 3}, v); }
    std::uint16_t Fan303(const std::string& rel) { return Load(P("bk/" + rel))->params->set.Row({3, 3}).setting; }
};

// A link in the tree leads nowhere a backup may go: out of the folder given, or into another bus's
// or drive's folder. The drive behind it fails, the files at the other end stay as they were.
TEST_F(BackupTreeTest, LinksInTheTreeAreNeverWrittenThrough) {
    struct Case {
        const char* name;
        const char* link;    // made after a first backup, in bk/
        const char* target;  // relative to the test's folder
        const char* failed;  // the drive that must fail
        bool fanTurned;      // the fan differs from its last backup
    };
    const Case cases[] = {
        {"previous/ out of the folder", "line1/002-fan/previous", "elsewhere", "bus line1 station 002 \"fan\": failed: ", true},
        {"a bus into another bus", "line2", "bk/line1", "bus line2 station 001 \"conveyor\": failed: ", false},
        {"a drive into another drive", "line1/002-fan", "bk/line1/001-pump", "bus line1 station 002 \"fan\": failed: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(P("bk"));
        fs::remove_all(P("elsewhere"));
        TurnFan(100);
        ASSERT_EQ(Backup().status, 0);
        // What lies at the other end of the link: another plant's files, or another drive's.
        fs::create_directories(P("elsewhere"));
        fs::copy_file(P("bk/line1/001-pump/parameters.vdx"), P("elsewhere/parameters.vdx"));
        std::map<std::string, std::string> before;
        for (const auto& e : fs::recursive_directory_iterator(P("bk")))
            if (e.is_regular_file() && e.path().filename() != "manifest.json") before[e.path().string()] = Slurp(e.path());
        const std::string other = Slurp(P("elsewhere/parameters.vdx"));
        fs::remove_all(P(std::string("bk/") + c.link));
        fs::create_directory_symlink(P(c.target), P(std::string("bk/") + c.link));
        if (c.fanTurned) TurnFan(200);
        const CliResult r = Backup();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.out, std::string(c.failed))) << r.out;
        EXPECT_TRUE(Has(r.out, " is a link: not a folder of its own inside the backup folder, nothing written")) << r.out;
        EXPECT_TRUE(Slurp(P("elsewhere/parameters.vdx")) == other);
        EXPECT_EQ(std::distance(fs::directory_iterator(P("elsewhere")), fs::directory_iterator()), 1);
        // Everything but the folder the link replaced is as it was.
        for (const auto& [path, bytes] : before) {
            if (path.rfind(P(std::string("bk/") + c.link) + "/", 0) != 0) {
                EXPECT_TRUE(Slurp(path) == bytes) << path;
            }
        }
        EXPECT_FALSE(fs::exists(P("bk/line1/001-conveyor")));
    }
}

// A drive's files are one generation: a damaged earlier backup is set aside and never becomes
// previous/, and a backup that cannot be written whole replaces nothing.
TEST_F(BackupTreeTest, GenerationsAreReplacedWholeOrNotAtAll) {
    TurnFan(100);
    ASSERT_EQ(Backup().status, 0);
    TurnFan(200);
    ASSERT_EQ(Backup().status, 0);
    ASSERT_EQ(Fan303("line1/002-fan/previous/parameters.vdx"), 100);

    // The last backup's parameter file is cut short (a disk that filled up, a copy broken off).
    const std::string whole = Bytes("line1/002-fan/parameters.vdx");
    Write("bk/line1/002-fan/parameters.vdx", whole.substr(0, whole.size() / 2));
    TurnFan(300);
    CliResult r = Backup();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "bus line1 station 002 \"fan\": saved, 201 (DRV2-001) Ver: 2.30, the earlier backup was damaged (")) << r.out;
    EXPECT_TRUE(Has(r.out, "), set aside in line1/002-fan/damaged-")) << r.out;
    EXPECT_TRUE(Has(r.out, "/; previous/ kept as it was\n")) << r.out;
    EXPECT_EQ(Fan303("line1/002-fan/previous/parameters.vdx"), 100);
    EXPECT_EQ(Fan303("line1/002-fan/parameters.vdx"), 300);
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(P("bk/line1/002-fan")))
        if (e.path().filename().string().rfind("damaged-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(Slurp(aside[0] / "parameters.vdx") == whole.substr(0, whole.size() / 2));
    EXPECT_TRUE(fs::exists(aside[0] / "ladder.plc"));
    const nlohmann::json manifest = nlohmann::json::parse(Bytes("manifest.json"));
    EXPECT_EQ(manifest["drives"][1]["previous"], "damaged");
    EXPECT_EQ(manifest["drives"][1]["setAside"], "line1/002-fan/" + aside[0].filename().string());

    // No room for the new generation: the drive fails and keeps its files as they were, whole.
    fs::remove_all(P("bk"));
    TightDisk disk(P("bk"));
    TurnFan(400);
    ASSERT_EQ(Backup("fan.json").status, 0);
    const std::string params = Bytes("line1/002-fan/parameters.vdx"), ladder = Bytes("line1/002-fan/ladder.plc");
    ASSERT_EQ(Cli("write ladder " + GoldenLadderFor(201) + " --stations 2 --port " + port1).status, 0);
    TurnFan(500);
    ASSERT_TRUE(disk.Tighten());
    r = Backup("fan.json");
    disk.Release();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "bus line1 station 002 \"fan\": failed: ")) << r.out;
    EXPECT_TRUE(Has(r.out, "the new backup could not be written whole; the earlier files are as they were")) << r.out;
    // The reason is the system's, not a file that would not open.
    EXPECT_TRUE(Has(r.err, "No space left on device") || Has(r.err, "File too large")) << r.err;
    EXPECT_FALSE(Has(r.err, "Error opening file")) << r.err;
    EXPECT_TRUE(Bytes("line1/002-fan/parameters.vdx") == params);
    EXPECT_TRUE(Bytes("line1/002-fan/ladder.plc") == ladder);
    EXPECT_FALSE(fs::exists(P("bk/line1/002-fan/previous")));
    EXPECT_FALSE(fs::exists(P("bk/line1/002-fan/.new")));
    // With room again the next backup goes through and keeps the earlier generation.
    r = Backup("fan.json");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Fan303("line1/002-fan/parameters.vdx"), 500);
    EXPECT_TRUE(Bytes("line1/002-fan/previous/ladder.plc") == ladder);
}

} // namespace
