/*
 * Checks that fault codes map to their display text, with code 0 giving empty text and unnamed
 * codes shown by number.
 */
#include "params/fault_text.h"

#include <gtest/gtest.h>

TEST(FaultDisplayText, NamesEveryTrip) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {{0, ""}, {3, "-OV-"}, {21, "OL1"}, {45, "Err7"}, {7, "Fault 7"}, {255, "Fault 255"}};
    for (const Case& c : cases) EXPECT_EQ(FaultDisplayText(c.code), c.text) << c.code;
}
