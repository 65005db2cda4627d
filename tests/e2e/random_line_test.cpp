// Parameter and ladder reads over a line that spoils replies at random (dropped, late, doubled,
// cut, from another station), seed after seed: every read that reports success must hold exactly
// what the drive holds. A read that fails is fine; a success with somebody else's data is not.
#include "ops/drive_service.h"

#include "link/register_map.h"
#include "link/register_packing.h"
#include "support/pty_drive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Everything a ladder read fills, as the words that would go back to the drive.
std::vector<std::uint16_t> Fingerprint(const LadderProgram& program) {
    std::vector<std::uint16_t> words;
    for (int n = 1; n <= kLadderBlocks; ++n)
        for (std::uint16_t w : PackLadderBlock(program, n)) words.push_back(w);
    for (FunctionBlockKind kind : {FunctionBlockKind::Timer, FunctionBlockKind::Counter, FunctionBlockKind::AnalogCompare,
                                   FunctionBlockKind::EncoderCompare, FunctionBlockKind::ControlBlock}) {
        const int count = kReachableBlocks[static_cast<std::size_t>(kind)];
        for (int n = 1; n <= count; ++n) {
            const FunctionBlockWords packed = PackFunctionBlock(kind, program.blocks.Record(kind, n), 5000);
            for (int k = 0; k < TransferWords(kind); ++k) words.push_back(packed.words[static_cast<std::size_t>(k)]);
        }
    }
    return words;
}

// A program whose lines all differ, so that one block's words in another's place show.
LadderProgram VariedProgram() {
    LadderProgram program;
    static constexpr char kKinds[] = {'I', 'M', 'Q', 'i', 'm'};
    for (int l = 0; l < kLadderLines; ++l) {
        LadderLine& line = program.lines[static_cast<std::size_t>(l)];
        for (int c = 0; c < 3; ++c)
            line.SetContact(c, kKinds[(l + c) % 5], static_cast<char>('1' + (l * 3 + c) % 8));
        line.SetCoil(kCoilTypeNormal, 'M', static_cast<char>('1' + l % 9));
    }
    return program;
}

struct Tally {
    int runs = 0, ok = 0, failed = 0;
};

}  // namespace

TEST(RandomLine, EverySuccessfulReadHoldsTheDrivesValues) {
    // Paced as a real line at 38400 baud, so that replies come when they are due.
    DriveServerOptions o = FastBus({1, 2});
    o.pacing = true;
    o.turnaround = std::chrono::milliseconds(2);
    PtyDrive d(o);
    ASSERT_TRUE(d.started);
    DriveService service(d.comm);
    // Every parameter register a value of its own, on both drives (station 2 answers nothing but
    // what the spoilt station byte makes it look like).
    d.server->WithBus([](DriveBus& bus) {
        const auto& order = ParameterReadOrder();
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] != ParameterCode{15, 0} && order[i] != ParameterCode{15, 1}) {
                bus.Station(1)->Write(ParameterRegister(order[i]), static_cast<std::uint16_t>(100 + 7 * i));
                bus.Station(2)->Write(ParameterRegister(order[i]), static_cast<std::uint16_t>(5000 + 3 * i));
            }
    });
    const LadderProgram written = VariedProgram();
    ASSERT_EQ(service.WriteLadder(1, written, nullptr), DriveOutcome::Ok);
    ParameterValues truth{};
    ASSERT_EQ(service.ReadParameters(1, 230, truth, nullptr), DriveOutcome::Ok);
    LadderProgram truthLadder;
    ASSERT_EQ(service.ReadLadder(1, truthLadder, nullptr), DriveOutcome::Ok);
    const std::vector<std::uint16_t> truthWords = Fingerprint(truthLadder);

    // Seeds one after the other until the time is up: about a hundred exchanges each. A longer run:
    // KELMORA_RANDOM_LINE_SECONDS=600, from another first seed: KELMORA_RANDOM_LINE_SEED=1000.
    const char* seconds = std::getenv("KELMORA_RANDOM_LINE_SECONDS");
    const char* first = std::getenv("KELMORA_RANDOM_LINE_SEED");
    const auto end = Clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 30);
    Tally params, ladders;
    unsigned seed = first ? static_cast<unsigned>(std::atoi(first)) : 1;
    const unsigned firstSeed = seed;
    for (; Clock::now() < end; ++seed) {
        d.server->WithBus([&](DriveBus& bus) {
            bus.ClearFaults();
            bus.Seed(seed);
        });
        FaultRule spoil;
        std::string error;
        ASSERT_TRUE(ParseFaultRule("spoil:15@1", spoil, &error)) << error;
        d.server->AddFault(spoil);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ParameterValues values{};
        ++params.runs;
        if (service.ReadParameters(1, 230, values, nullptr) == DriveOutcome::Ok) {
            ++params.ok;
            EXPECT_EQ(values, truth) << "a parameter read ended well with values the drive does not hold";
        } else {
            ++params.failed;
        }
        LadderProgram ladder;
        ++ladders.runs;
        if (service.ReadLadder(1, ladder, nullptr) == DriveOutcome::Ok) {
            ++ladders.ok;
            EXPECT_EQ(Fingerprint(ladder), truthWords) << "a ladder read ended well with a program the drive does not hold";
        } else {
            ++ladders.failed;
        }
    }
    std::printf("seeds %u..%u: parameter reads %d (%d ok, %d failed), ladder reads %d (%d ok, %d failed)\n", firstSeed, seed - 1,
                params.runs, params.ok, params.failed, ladders.runs, ladders.ok, ladders.failed);
    // The line is spoilt, not dead: most reads get through with their retries.
    EXPECT_GT(params.ok, 0);
    EXPECT_GT(ladders.ok, 0);
}
