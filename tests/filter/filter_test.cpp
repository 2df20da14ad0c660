#include "filter/filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

TEST(Filter, FollowsTheStepsInExtendedPrecision) {
    // The same steps written out, with pi from the double and single-precision constants.
    long double FU = 1234.5L, FO = 5678.25L, R = 2200;
    long double pi = static_cast<long double>(3.141592653589);
    long double B = 4443, F = (FU + FO) / 2.0f;
    long double Q = ((2.0f * pi) * F) / B;
    long double C = 1.0f / (((2.0f * pi) * F) * R) * 1000000.0f;
    filter::Results z = filter::compute(FU, FO, R);
    EXPECT_EQ(z.B, B);
    EXPECT_EQ(z.Q, Q);
    EXPECT_EQ(z.C1, C / (2.0f * Q) * 1000.0f);
    EXPECT_EQ(z.C2, (2.0f * C) * Q * 1000.0f);
    EXPECT_NE(z.Q, ((2 * 3.14159265358979323846L) * F) / B) << "pi must be the double's value";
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
