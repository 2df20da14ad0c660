#include "filter/filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/extended/literal.h"

using extended::fixed3;
using extended::Real;

namespace {

struct Panel {
    extended::Real FU, FO, R;
    // Each figure as the panel shows it; nullptr where a case does not care.
    const char *F, *B, *Q, *C1nf, *C1pf, *C2nf, *C2pf;
};

void expect_panel(const Panel& p) {
    filter::Results z = filter::compute(p.FU, p.FO, p.R);
    auto check = [&](const char* want, extended::Real value, const char* what) {
        if (want) {
            EXPECT_EQ(fixed3(value), want)
                << what << " for " << p.FU.to_double() << "/" << p.FO.to_double() << "/" << p.R.to_double();
        }
    };
    check(p.F, z.F / 1000.0_ext, "centre frequency");
    check(p.B, z.B / 1000.0_ext, "bandwidth");
    check(p.Q, z.Q, "Q");
    check(p.C1nf, z.C1, "C1 nF");
    check(p.C1pf, z.C1 * 1000.0_ext, "C1 pF");
    check(p.C2nf, z.C2, "C2 nF");
    check(p.C2pf, z.C2 * 1000.0_ext, "C2 pF");
}

}  // namespace

TEST(Filter, PanelFigures) {
    const Panel cases[] = {
        {10000_ext, 8800_ext, 15000_ext, "9.400", "1.200", "49.218", "0.011", "11.467", "111.111", "111111.111"},
        {8800_ext, 10000_ext, 15000_ext, "9.400", "1.200", "49.218", "0.011", "11.467", "111.111", "111111.111"},
        {1000_ext, 2000_ext, 1500_ext, "1.500", "1.000", "9.425", "3.753", "3752.636", "1333.333", "1333333.333"},
        {2000_ext, 1000_ext, 1500_ext, "1.500", "1.000", "9.425", "3.753", "3752.636", "1333.333", "1333333.333"},
        // 10.5 Hz lands below the tie
        {10_ext, 11_ext, 15000_ext, "0.010", "0.001", nullptr, nullptr, nullptr, nullptr, nullptr},
        {500000_ext, 500000_ext, 1000000_ext, "500.000", "0.001", "3141592.654", "0.000", "0.000", "2000.000", "2000000.000"},
        // the largest C1 and C2 within the key bounds
        {10_ext, 30_ext, 10_ext, nullptr, "0.020", nullptr, "63325.740", nullptr, nullptr, nullptr},
        {10_ext, 10_ext, 10_ext, nullptr, "0.001", nullptr, nullptr, nullptr, "200000000.000", "200000000000.000"},
        // less than 1 Hz apart counts as 1 Hz
        {1000_ext, 1000.5_ext, 1500_ext, nullptr, "0.001", nullptr, nullptr, nullptr, nullptr, nullptr},
        // a difference of 1000.9 Hz is truncated, not rounded
        {10_ext, 1010.9_ext, 1500_ext, nullptr, "1.000", nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) expect_panel(c);
}

TEST(Filter, BandwidthIsTruncatedWhileTheCentreKeepsItsFraction) {
    filter::Results z = filter::compute(10_ext, 1010.9_ext, 1500_ext);
    EXPECT_EQ(z.B, 1000.0_ext);
    EXPECT_EQ(z.F, (10_ext + 1010.9_ext) / 2_ext);
    EXPECT_NE(z.F, Real::from_int(extended::trunc32(z.F)));
}

TEST(Filter, FollowsTheStepsInExtendedPrecision) {
    // The same steps written out, with pi from the double and single-precision constants.
    const Real two = Real::from_float(2.0f), thousand = Real::from_float(1000.0f);
    Real FU = 1234.5_ext, FO = 5678.25_ext, R = 2200_ext;
    Real pi = Real::from_double(3.141592653589);
    Real B = 4443_ext, F = (FU + FO) / two;
    Real Q = ((two * pi) * F) / B;
    Real C = Real::from_float(1.0f) / (((two * pi) * F) * R) * Real::from_float(1000000.0f);
    filter::Results z = filter::compute(FU, FO, R);
    EXPECT_EQ(z.B, B);
    EXPECT_EQ(z.Q, Q);
    EXPECT_EQ(z.C1, C / (two * Q) * thousand);
    EXPECT_EQ(z.C2, (two * C) * Q * thousand);
    EXPECT_NE(z.Q, ((2_ext * 3.14159265358979323846_ext) * F) / B) << "pi must be the double's value";
}

TEST(Filter, Trunc32GivesTheIndefiniteOutOfRange) {
    constexpr std::int32_t indefinite = std::numeric_limits<std::int32_t>::min();
    struct Case {
        extended::Real x;
        std::int32_t want;
    } cases[] = {
        {1000.9_ext, 1000},
        {-1000.9_ext, -1000},
        {2147483647.9_ext, 2147483647},
        {-2147483648.9_ext, -2147483647 - 1},
        {2147483648.0_ext, indefinite},
        {-2147483649.0_ext, indefinite},
        {3e9_ext, indefinite},
        {extended::Real::infinity(), indefinite},
        {extended::Real::quiet_nan(), indefinite},
    };
    for (const auto& c : cases) EXPECT_EQ(extended::trunc32(c.x), c.want) << c.x.to_double();
}

TEST(Filter, OutOfRangeDifferenceStillGivesAPositiveBandwidth) {
    filter::Results z = filter::compute(10_ext, 1e10_ext, 1000_ext);
    EXPECT_EQ(z.B, 2147483648.0_ext);
}
