#include <gtest/gtest.h>

#include "extended/extended.h"
#include "support/literal.h"

using extended::fixed3;

namespace {

// The next extended real above a positive one.
extended::Real next_up(extended::Real x) {
    return extended::Real::from_parts(false, x.biased_exponent(), x.significand() + 1);
}

}  // namespace

TEST(Fixed3, ConvertsWithThreeDecimals) {
    struct Case {
        extended::Real value;
        const char* text;
    } cases[] = {
        {0.0_ext, "0.000"},
        {1.0_ext, "1.000"},
        {10000.0_ext / 1000.0_ext, "10.000"},
        {8800.0_ext / 1000.0_ext, "8.800"},
        {0.011467_ext, "0.011"},
        {0.0004_ext, "0.000"},
        {0.0006_ext, "0.001"},
        {-1.5_ext, "-1.500"},
        {-0.0004_ext, "-0.000"},
        {123456.7894_ext, "123456.789"},
        {999.9996_ext, "1000.000"},
        // 10.5 Hz in kHz lies just below the tie once the low significand bits are cleared.
        {10.5_ext / 1000.0_ext, "0.010"},
        {1e15_ext, "1000000000000000.000"},
        {1e20_ext, "100000000000000000000.000"},
        {extended::Real::from_parts(false, 16383 + 70, std::uint64_t{1} << 63), "1180591620717411303424.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixed3(c.value), c.text) << c.value.to_double();
}

TEST(Fixed3, ClearsTheLowestFourSignificandBitsBeforeRounding) {
    // 0.0105 rounds up as the exact value would; with bits 0-3 cleared it rounds down.
    extended::Real x = 0.0105_ext;
    extended::Real half = next_up(0.0005_ext);
    EXPECT_EQ(fixed3(x), "0.010");
    EXPECT_EQ(fixed3(half), "0.000");
    EXPECT_EQ(fixed3(2.0005_ext), "2.000");
}

TEST(Fixed3, NonFiniteValuesDoNotCrash) {
    EXPECT_EQ(fixed3(extended::Real::quiet_nan()), "NAN");
    EXPECT_EQ(fixed3(extended::Real::infinity()), "INF");
    EXPECT_EQ(fixed3(-extended::Real::infinity()), "-INF");
    EXPECT_EQ(fixed3(extended::Real::largest()).size(), 4933u + 4u);
}
