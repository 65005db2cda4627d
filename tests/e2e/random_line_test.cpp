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

struct Tally {
    int runs = 0, ok = 0, failed = 0;
};

}  // namespace

TEST(RandomLine, EverySuccessfulReadHoldsTheDrivesValues) {
    // Paced as a real line at 38400 baud, so that replies come when they are due.
    PtyDrive d(PacedBus({1, 2}));
    ASSERT_TRUE(d.started);
    DriveService service(d.comm);
    // Every parameter register a value of its own, on both drives (station 2 answers nothing but
    // what the spoilt station byte makes it look like).
    d.server->WithBus([](DriveBus& bus) {
        DistinctParameters(bus, 1);
        DistinctParameters(bus, 2);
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
