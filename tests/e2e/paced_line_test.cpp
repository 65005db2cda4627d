// The drive service on lines as users have them, through the real serial port and reader thread.
#include "ops/drive_service.h"

#include "link/register_map.h"
#include "link/register_packing.h"
#include "support/pty_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The paths a commissioning run takes, on lines as users have them: 38400 and 9600 baud, drives
// that answer after 2 to 300 ms. Every drive holds values of its own in every parameter and a
// ladder whose blocks all differ, so that an answer taken for the wrong request shows.
TEST(PacedLine, ScanReadsAndWritesHoldTheDrivesValuesAtEveryTurnaround) {
    const struct {
        int baud;
        int turnaroundMs;
        int readStation;  // whose parameters are read
        bool write;       // the ladder written and read back too (the slow rows only read)
    } rows[] = {{38400, 2, 2, true},    {38400, 40, 5, true}, {38400, 100, 2, false},
                {38400, 300, 5, false}, {9600, 2, 2, true},   {9600, 100, 5, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.baud) + " baud, " + std::to_string(row.turnaroundMs) + " ms");
        LinkSettings settings;
        settings.baudRate = row.baud;
        PtyDrive bus(PacedBus({1, 2, 5}, row.turnaroundMs, row.baud), settings);
        ASSERT_TRUE(bus.started);
        DriveService service(bus.comm);
        bus.server->WithBus([](DriveBus& b) {
            for (int station : {1, 2, 5}) {
                DistinctParameters(b, station);
                const LadderProgram program = VariedProgram(station);
                for (int n = 1; n <= kLadderBlocks; ++n) {
                    const LadderBlockWords words = PackLadderBlock(program, n);
                    for (int k = 0; k < kLadderBlockWords; ++k)
                        b.Station(station)->Write(kRegLadderBlocks + kLadderBlockWords * (n - 1) + k,
                                                  words[static_cast<std::size_t>(k)]);
                }
            }
        });

        EXPECT_EQ(service.Scan({1, 2, 3, 4, 5, 6}, nullptr), (std::vector<int>{1, 2, 5}));
        {
            const int station = row.readStation;
            ParameterValues values{};
            ASSERT_EQ(service.ReadParameters(station, 230, values, nullptr), DriveOutcome::Ok) << station;
            const auto& order = ParameterReadOrder();
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (order[i] == ParameterCode{0, 5}) continue;  // read with its neighbours
                std::uint16_t held = 0;
                bus.server->WithBus([&](DriveBus& b) { b.Station(station)->Read(ParameterRegister(order[i]), held); });
                EXPECT_EQ(static_cast<std::uint16_t>(values[i]), held)
                    << "station " << station << ", " << order[i].group << "-" << order[i].index;
            }
        }
        LadderProgram ladder;
        ASSERT_EQ(service.ReadLadder(5, ladder, nullptr), DriveOutcome::Ok);
        EXPECT_EQ(Fingerprint(ladder), Fingerprint(VariedProgram(5)));
        if (row.write) {
            const LadderProgram written = VariedProgram(7);
            ASSERT_EQ(service.WriteLadder(1, written, nullptr), DriveOutcome::Ok);
            ASSERT_EQ(service.ReadLadder(1, ladder, nullptr), DriveOutcome::Ok);
            EXPECT_EQ(Fingerprint(ladder), Fingerprint(written));
        }
    }
}
