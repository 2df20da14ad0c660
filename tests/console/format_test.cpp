/*
 * Checks the text that console::fixed3 makes of a long double with three decimals. One table
 * covers ordinary, negative and very large values, then values close to a rounding tie show the
 * effect of dropping low significand bits, and the last test covers NaN, the infinities and the
 * largest finite value.
 */
#include "console/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A carry may lengthen the number, as 999.9996 gives 1000.000, and a negative value that rounds to
// zero keeps its sign.
TEST(Fixed3, ConvertsWithThreeDecimals) {
    struct Case {
        long double value;
        const char* text;
    } cases[] = {
        {0.0L, "0.000"},
        {1.0L, "1.000"},
        {10000.0L / 1000.0f, "10.000"},
        {8800.0L / 1000.0f, "8.800"},
        {0.011467L, "0.011"},
        {0.0004L, "0.000"},
        {0.0006L, "0.001"},
        {-1.5L, "-1.500"},
        {-0.0004L, "-0.000"},
        {123456.7894L, "123456.789"},
        {999.9996L, "1000.000"},
        // 10.5 Hz in kHz lies just below the tie once the low significand bits are cleared.
        {10.5L / 1000.0f, "0.010"},
        {1e15L, "1000000000000000.000"},
        {1e20L, "100000000000000000000.000"},
        {std::ldexp(1.0L, 70), "1180591620717411303424.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(console::fixed3(c.value), c.text) << double(c.value);
}

TEST(Fixed3, ClearsTheLowestFourSignificandBitsBeforeRounding) {
    // 0.0105 rounds up as the exact value would; with bits 0-3 cleared it rounds down.
    long double x = 0.0105L;
    // The next long double above 0.0005, so plain rounding would give 0.001. Clearing the low bits
    // moves it below the tie, and it becomes 0.000.
    long double half = std::nextafter(0.0005L, 1.0L);
    EXPECT_EQ(console::fixed3(x), "0.010");
    EXPECT_EQ(console::fixed3(half), "0.000");
    EXPECT_EQ(console::fixed3(2.0005L), "2.000");
}

TEST(Fixed3, NonFiniteValuesDoNotCrash) {
    EXPECT_EQ(console::fixed3(std::numeric_limits<long double>::quiet_NaN()), "NAN");
    EXPECT_EQ(console::fixed3(std::numeric_limits<long double>::infinity()), "INF");
    EXPECT_EQ(console::fixed3(-std::numeric_limits<long double>::infinity()), "-INF");
    // The largest 80-bit long double is about 1.19e4932, which has 4933 digits before the point.
    // The point and three decimals add four.
    EXPECT_EQ(console::fixed3(std::numeric_limits<long double>::max()).size(), 4933u + 4u);
}
