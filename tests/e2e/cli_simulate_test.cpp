// kelmora-cli simulate on a ladder file, run as a script would run it.
#include "model/document_file.h"
#include "model/ladder_program.h"

#include "support/cli_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>

namespace fs = std::filesystem;

namespace {

void Rung(LadderProgram& p, int line, const char* contact, const char* coil) {
    LadderLine& l = p.lines[static_cast<std::size_t>(line)];
    l.SetContact(0, static_cast<std::uint8_t>(contact[0]), static_cast<std::uint8_t>(contact[1]));
    l.SetContact(1, '-', '-');
    l.SetContact(2, '-', '-');
    l.SetCoil(kCoilTypeNormal, static_cast<std::uint8_t>(coil[0]), static_cast<std::uint8_t>(coil[1]));
}

class CliSimulate : public CliTest {
protected:
    std::string Save(const std::string& name, const LadderProgram& program) {
        DocumentHeader header;
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(SaveLadderDocument(path, header, program).Ok());
        return path;
    }

};

// The simulator's scenarios in one program, each on its own lines.
LadderProgram ScenarioProgram() {
    LadderProgram p;
    Rung(p, 0, "I1", "Q1");
    Rung(p, 1, "Q1", "M1");
    Rung(p, 2, "I2", "M2");
    p.lines[2].SetContact(1, 'D', '-');
    Rung(p, 3, "I3", "M3");
    Rung(p, 4, "I4", "M4");
    p.links[4][2] = kLinkVertical;
    Rung(p, 5, "I5", "T1");
    p.blocks.Timer(1).SetPreset1(10);  // mode 1, 0.1 s
    Rung(p, 6, "I6", "C1");
    Rung(p, 7, "I6", "C2");
    for (int c = 1; c <= 2; ++c) {
        p.blocks.Counter(c).SetResetInput({'M', 'A'});
        p.blocks.Counter(c).SetDirectionInput({static_cast<std::uint8_t>(c == 1 ? 'M' : 'm'), '9'});
    }
    p.blocks.Counter(1).SetPreset(3);
    p.blocks.Counter(2).SetPreset(5);  // counts down from its preset
    Rung(p, 8, "I7", "F1");
    Rung(p, 9, "I7", "F2");
    for (int f = 1; f <= 2; ++f) {
        p.blocks.ControlBlock(f).SetTerminalInput({'M', 'D'});
        p.blocks.ControlBlock(f).SetFrequency1(f * 900);
    }
    Rung(p, 10, "M5", "G1");
    p.blocks.AnalogCompare(1).SetModeAndSource(3, 1);
    p.blocks.AnalogCompare(1).SetLowerLimit(1000);
    p.blocks.AnalogCompare(1).SetUpperLimit(2000);
    RefreshConnectors(p);
    return p;
}

struct Row {
    int scan = -1;
    std::string I, Q, M, T, C, G, H, F;
    int V1 = -1;
};

// Reads the fixed key order of one JSON line.
Row ParseRow(const std::string& line) {
    Row r;
    auto str = [&](const char* key) {
        const std::string k = std::string("\"") + key + "\":\"";
        const auto at = line.find(k);
        if (at == std::string::npos) return std::string("?");
        const auto from = at + k.size();
        return line.substr(from, line.find('"', from) - from);
    };
    auto num = [&](const char* key) {
        const std::string k = std::string("\"") + key + "\":";
        const auto at = line.find(k);
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + k.size());
    };
    r.scan = num("scan");
    r.I = str("I"), r.Q = str("Q"), r.M = str("M"), r.T = str("T"), r.C = str("C");
    r.G = str("G"), r.H = str("H"), r.F = str("F");
    r.V1 = num("V1");
    return r;
}

}  // namespace

TEST_F(CliSimulate, ScenariosRunFromTheCommandLine) {
    const std::string file = Save("scenarios.plc", ScenarioProgram());
    const char* sets[] = {"I1=1@0", "M5=1@0", "V1=1500@0", "I2=1@2", "I3=1@4", "I3=0@5", "I4=1@5", "I4=0@6",
                          "I5=1@7", "V1=2500@11", "I6=1@12", "I6=0@13", "I6=1@14", "I6=0@15", "I6=1@16",
                          "I6=0@17", "I6=1@18", "I6=0@19", "I6=1@20", "I7=1@21"};
    std::string args = "simulate " + file + " --json --scans 23";
    for (const char* s : sets) args += std::string(" --set ") + s;
    const CliResult r = Cli(args);
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<Row> rows;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.front(), '{');
        ASSERT_EQ(line.back(), '}');
        rows.push_back(ParseRow(line));
    }
    ASSERT_EQ(rows.size(), 23u);
    for (int s = 0; s < 23; ++s) {
        const Row& row = rows[static_cast<std::size_t>(s)];
        EXPECT_EQ(row.scan, s);
        ASSERT_EQ(row.I.size(), 7u);
        ASSERT_EQ(row.Q.size(), 2u);
        ASSERT_EQ(row.M.size(), 15u);
        ASSERT_EQ(row.T.size(), 8u);
        ASSERT_EQ(row.C.size(), 4u);
        ASSERT_EQ(row.G.size(), 4u);
        ASSERT_EQ(row.H.size(), 4u);
        ASSERT_EQ(row.F.size(), 8u);
        auto m = [&](int n) { return row.M[static_cast<std::size_t>(n - 1)] - '0'; };
        // I1 -> Q1 at once, Q1 -> M1 one scan later.
        EXPECT_EQ(row.Q[0], '1') << s;
        EXPECT_EQ(m(1), s >= 1) << s;
        // D behind I2: exactly one scan.
        EXPECT_EQ(m(2), s == 2) << s;
        // Joined lines: I3 or I4 powers both.
        EXPECT_EQ(m(3), s == 4 || s == 5) << s;
        EXPECT_EQ(m(4), s == 4 || s == 5) << s;
        // On-delay 1.0 s from scan 7: on in its fourth scan.
        EXPECT_EQ(row.T[0], s >= 10 ? '1' : '0') << s;
        // Up counter preset 3: third edge (scan 16); down counter from 5: fifth edge (scan 20).
        EXPECT_EQ(row.C[0], s >= 16 ? '1' : '0') << s;
        EXPECT_EQ(row.C[1], s >= 20 ? '1' : '0') << s;
        // Window 10.00..20.00 Hz on V1: compared from scan 1 (enabled in scan 0); the F2
        // command of 18.00 Hz is inside again.
        const bool inWindow = (s >= 1 && s <= 10) || s == 22;
        EXPECT_EQ(row.G[0], inWindow ? '1' : '0') << s;
        // The later of two powered F coils wins and sets V1.
        EXPECT_EQ(row.F, s >= 21 ? "01000000" : "00000000") << s;
        EXPECT_EQ(row.V1, s >= 21 ? 1800 : s >= 11 ? 2500 : 1500) << s;
    }
}

TEST_F(CliSimulate, TableAndFailures) {
    LadderProgram p = ScenarioProgram();
    const std::string file = Save("ok.plc", p);
    CliResult r = Cli("simulate " + file + " --scans 3 --set I1=1@1");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, row0, row1;
    std::getline(lines, header);
    std::getline(lines, row0);
    std::getline(lines, row1);
    EXPECT_NE(header.find("Q1Q2"), std::string::npos);
    EXPECT_EQ(row0.substr(0, 5), "    0");
    EXPECT_EQ(row1.find("1000000"), header.find("I1"));

    // The same block driven from two lines is refused, as Save is.
    Rung(p, 20, "I1", "T1");
    r = Cli("simulate " + Save("double.plc", p));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Double Used !!"), std::string::npos);
    EXPECT_TRUE(r.out.empty());

    r = Cli("simulate " + file + " --set Q1=1@0");
    EXPECT_EQ(r.status, 2);
    r = Cli("simulate " + file + " --scans 0");
    EXPECT_EQ(r.status, 2);
    r = Cli("simulate " + file + " --pulses 5");
    EXPECT_EQ(r.status, 2);
    // Options may come before the file; a second file is a usage error.
    r = Cli("simulate --scans 2 --pulses 5@0 --set I1=1@1 " + file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Cli("simulate " + file + " " + file).status, 2);
    r = Cli("simulate " + (dir_ / "missing.plc").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
}
