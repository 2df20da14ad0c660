#include "filter/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

#include "console/format.h"

using console::fixed3;

namespace {

struct Panel {
    long double FU, FO, R;
    // Each figure as the panel shows it; nullptr where a case does not care.
    const char *F, *B, *Q, *C1nf, *C1pf, *C2nf, *C2pf;
};

void expect_panel(const Panel& p) {
    filter::Results z = filter::compute(p.FU, p.FO, p.R);
    auto check = [&](const char* want, long double value, const char* what) {
        if (want) {
            EXPECT_EQ(fixed3(value), want)
                << what << " for " << double(p.FU) << "/" << double(p.FO) << "/" << double(p.R);
        }
    };
    check(p.F, z.F / 1000.0f, "centre frequency");
    check(p.B, z.B / 1000.0f, "bandwidth");
    check(p.Q, z.Q, "Q");
    check(p.C1nf, z.C1, "C1 nF");
    check(p.C1pf, z.C1 * 1000.0f, "C1 pF");
    check(p.C2nf, z.C2, "C2 nF");
    check(p.C2pf, z.C2 * 1000.0f, "C2 pF");
}

}  // namespace

TEST(Filter, PanelFigures) {
    const Panel cases[] = {
        {10000, 8800, 15000, "9.400", "1.200", "49.218", "0.011", "11.467", "111.111", "111111.111"},
        {8800, 10000, 15000, "9.400", "1.200", "49.218", "0.011", "11.467", "111.111", "111111.111"},
        {1000, 2000, 1500, "1.500", "1.000", "9.425", "3.753", "3752.636", "1333.333", "1333333.333"},
        {2000, 1000, 1500, "1.500", "1.000", "9.425", "3.753", "3752.636", "1333.333", "1333333.333"},
        // 10.5 Hz lands below the tie
        {10, 11, 15000, "0.010", "0.001", nullptr, nullptr, nullptr, nullptr, nullptr},
        {500000, 500000, 1000000, "500.000", "0.001", "3141592.654", "0.000", "0.000", "2000.000", "2000000.000"},
        // the largest C1 and C2 within the key bounds
        {10, 30, 10, nullptr, "0.020", nullptr, "63325.740", nullptr, nullptr, nullptr},
        {10, 10, 10, nullptr, "0.001", nullptr, nullptr, nullptr, "200000000.000", "200000000000.000"},
        // less than 1 Hz apart counts as 1 Hz
        {1000, 1000.5L, 1500, nullptr, "0.001", nullptr, nullptr, nullptr, nullptr, nullptr},
        // C1 in pF lies 2.5e-13 of its value above a rounding edge: pi to full precision
        // would show 5701070.755
        {63, 89, 10, "0.076", "0.026", nullptr, nullptr, "5701070.756", nullptr, nullptr},
        // a difference of 1000.9 Hz is truncated, not rounded
        {10, 1010.9L, 1500, nullptr, "1.000", nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) expect_panel(c);
}

TEST(Filter, BandwidthIsTruncatedWhileTheCentreKeepsItsFraction) {
    filter::Results z = filter::compute(10, 1010.9L, 1500);
    EXPECT_EQ(z.B, 1000.0L);
    EXPECT_EQ(z.F, (10 + 1010.9L) / 2);
    EXPECT_NE(z.F, std::trunc(z.F));
}

// Within the rounding of a dozen extended-precision steps, about 1e-18 of the value.
::testing::AssertionResult close_to(long double got, long double want) {
    if (std::fabs(got - want) <= std::fabs(want) * 1e-17L) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::setprecision(21) << got << " instead of " << want;
}

// Worked out apart from the code, in exact rational arithmetic with pi as the double
// 3.141592653589: Q = 2 pi F / B, C1 = B / (8 pi^2 F^2 R) and C2 = 2 / (R B), both in nF. pi
// to full precision would move Q and C1 by about 1e-12 of their value.
TEST(Filter, FiguresBeyondTheThreeDecimals) {
    struct Case {
        long double fu, fo, r;
        long double B, F, Q, C1, C2;
    } cases[] = {
        {1234.5L, 5678.25L, 2200, 4443, 3456.375L, 4.88792361379638972790L,
         2.14102722424348121695L, 204.611953430319399259L},
        {10000, 8800, 15000, 1200, 9400, 49.2182849062276662385L, 0.0114668609826153168314L,
         111.111111111111111111L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.fu));
        filter::Results z = filter::compute(c.fu, c.fo, c.r);
        EXPECT_EQ(z.B, c.B);
        EXPECT_EQ(z.F, c.F);
        EXPECT_TRUE(close_to(z.Q, c.Q));
        EXPECT_TRUE(close_to(z.C1, c.C1));
        EXPECT_TRUE(close_to(z.C2, c.C2));
    }
    long double F = 3456.375L, B = 4443;
    EXPECT_NE(filter::compute(1234.5L, 5678.25L, 2200).Q, ((2 * 3.14159265358979323846L) * F) / B)
        << "pi must be the double's value";
}

// What holds for any values within the key bounds: the order of the cut-off frequencies does
// not matter to the last bit, C2 R B is 2e9 whatever the centre frequency, and C1 / C2 is
// 1 / (4 Q^2).
TEST(Filter, PropertiesOfTheDesign) {
    const long double values[][3] = {
        {10, 11, 10}, {10, 30, 10}, {440.25L, 3300.75L, 1200}, {9999.5L, 10000, 47000},
        {123456.7L, 500000, 1000000}, {500000, 500000, 1000000},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(double(v[0]));
        filter::Results z = filter::compute(v[0], v[1], v[2]);
        filter::Results swapped = filter::compute(v[1], v[0], v[2]);
        EXPECT_EQ(swapped.B, z.B);
        EXPECT_EQ(swapped.F, z.F);
        EXPECT_EQ(swapped.Q, z.Q);
        EXPECT_EQ(swapped.C1, z.C1);
        EXPECT_EQ(swapped.C2, z.C2);
        EXPECT_GE(z.B, 1);
        EXPECT_EQ(z.B, std::trunc(z.B));
        EXPECT_TRUE(close_to(z.C2 * v[2] * z.B, 2e9L));
        EXPECT_TRUE(close_to(z.C1 / z.C2 * (4 * z.Q * z.Q), 1));
    }
}

TEST(Filter, Trunc32GivesTheIndefiniteOutOfRange) {
    constexpr std::int32_t indefinite = std::numeric_limits<std::int32_t>::min();
    struct Case {
        long double x;
        std::int32_t want;
    } cases[] = {
        {1000.9L, 1000},
        {-1000.9L, -1000},
        {2147483647.9L, 2147483647},
        {-2147483648.9L, -2147483647 - 1},
        {2147483648.0L, indefinite},
        {-2147483649.0L, indefinite},
        {3e9L, indefinite},
        {std::numeric_limits<long double>::infinity(), indefinite},
        {std::numeric_limits<long double>::quiet_NaN(), indefinite},
    };
    for (const auto& c : cases) EXPECT_EQ(filter::trunc32(c.x), c.want) << double(c.x);
}

TEST(Filter, OutOfRangeDifferenceStillGivesAPositiveBandwidth) {
    filter::Results z = filter::compute(10, 1e10L, 1000);
    EXPECT_EQ(z.B, 2147483648.0L);
}
