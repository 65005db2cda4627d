/*
 * Checks lookup by number, cutting to a buffer size, and empty text for unknown numbers.
 */
#include "model/res_text.h"

#include <gtest/gtest.h>

TEST(ResText, LoadStringCutsToTheBuffer) {
    EXPECT_EQ(ResText(1010), "Error opening file !!");
    EXPECT_EQ(LoadString(1010, 6), "Error");
    EXPECT_EQ(LoadString(1010, 1), "");
    EXPECT_EQ(ResText(999999), "");
}
