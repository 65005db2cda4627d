/*
 * Checks the live-status model. ClearLiveStates zeroes every status, edge, power, timer, counter
 * and encoder array and every analog source, but sets every falling-edge byte to 1. StatusBytesOf
 * and AnalogSources::Ref route a contact kind or a source number to its storage.
 */
#include "model/live_status.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ClearLiveStates, EverythingOffExceptTheFallingEdges) {
    LiveStatus s;
    AnalogSources a;
    s.inputStatus[3] = 1;
    s.counterStatus[15] = 1;  // beyond C4: exists, cleared like the rest
    s.blockActive[8] = 1;
    s.activeBlock = 8;
    s.direction = 1;
    s.risingEdge[100] = 1;
    s.edgeMemory[479] = 1;
    s.connectorPower[2] = 1;
    s.timerValue[1] = 50;
    s.timerValue2[8] = 7;
    s.counterValue[4] = 9999;
    s.encoderValue[2] = 12;
    a.v1 = 6000;
    a.v4[3] = 1000;
    a.v7 = 5;

    ClearLiveStates(s, a);

    auto allZero = [](const auto& arr) { return std::all_of(arr.begin(), arr.end(), [](auto v) { return v == 0; }); };
    EXPECT_TRUE(allZero(s.inputStatus));
    EXPECT_TRUE(allZero(s.counterStatus));
    EXPECT_TRUE(allZero(s.blockActive));
    EXPECT_EQ(s.activeBlock, 0);
    EXPECT_EQ(s.direction, 0);
    EXPECT_TRUE(allZero(s.risingEdge));
    EXPECT_TRUE(allZero(s.edgeMemory));
    EXPECT_TRUE(allZero(s.connectorPower));
    EXPECT_TRUE(allZero(s.timerValue));
    EXPECT_TRUE(allZero(s.timerValue2));
    EXPECT_TRUE(allZero(s.counterValue));
    EXPECT_TRUE(allZero(s.encoderValue));
    // A d contact must see power go on and off before it fires.
    EXPECT_TRUE(std::all_of(s.fallingEdge.begin(), s.fallingEdge.end(), [](auto v) { return v == 1; }));
    // Sources 1 to 7 across units 0 to 3 all read 0, including v1, v4 and v7 set above.
    for (int source = 1; source <= 7; ++source)
        for (int unit = 0; unit < 4; ++unit) EXPECT_EQ(a.Value(source, unit), 0);
}

TEST(LiveStatus, ContactKindsReachTheirStatusBytes) {
    LiveStatus s;
    StatusBytesOf(s, 'm')[ElementNumber('A')] = 1;  // M10
    EXPECT_EQ(s.relayStatus[10], 1);
    StatusBytesOf(s, 'H')[4] = 1;
    EXPECT_EQ(s.encoderCompareStatus[4], 1);
    // F and '-' have no status array and return a null pointer, so writing through the result
    // needs a check first.
    EXPECT_EQ(StatusBytesOf(s, 'F'), nullptr);
    EXPECT_EQ(StatusBytesOf(s, '-'), nullptr);

    AnalogSources a;
    a.Ref(4, static_cast<int>(AnalogUnit::Scale)) = 700;
    a.Ref(6, 3) = 55;  // single-valued source: the unit does not matter
    EXPECT_EQ(a.v4[3], 700);
    EXPECT_EQ(a.Value(6, 0), 55);
    // Source 8 is out of range and reads as 0.
    EXPECT_EQ(a.Value(8, 0), 0);
    a.Ref(0, 0) = 1;  // out of range: harmless
    // The write to source 0 went nowhere, so reading it still gives 0.
    EXPECT_EQ(a.Value(0, 0), 0);
}
