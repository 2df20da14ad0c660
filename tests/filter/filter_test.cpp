#include "filter/filter.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/literal.h"

using extended::fixed3;
using extended::Real;

namespace {

struct Panel {
    Real FU, FO, R;
    // Each figure as the panel shows it; nullptr where a case does not care.
    const char *F, *B, *Q, *C1nf, *C1pf, *C2nf, *C2pf;
};

void expect_panel(const Panel& p) {
    filter::Results z = filter::compute(p.FU, p.FO, p.R);
    auto check = [&](const char* want, Real value, const char* what) {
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

Real magnitude(Real x) { return x.negative() ? -x : x; }

// The whole number toward zero, for the small values here.
Real whole_part(Real x) { return Real::from_int(extended::trunc32(x)); }

}  // namespace

TEST(Filter, PanelFigures) {
    const Panel cases[] = {
        {10000_ext, 8800_ext, 15000_ext, "9.381", "1.200", "7.817", "0.072", "72.343", "17.684", "17683.883"},
        {8800_ext, 10000_ext, 15000_ext, "9.381", "1.200", "7.817", "0.072", "72.343", "17.684", "17683.883"},
        {1000_ext, 2000_ext, 1500_ext, "1.414", "1.000", "1.414", "26.526", "26525.824", "212.207", "212206.591"},
        {2000_ext, 1000_ext, 1500_ext, "1.414", "1.000", "1.414", "26.526", "26525.824", "212.207", "212206.591"},
        // the telephone band: the centre 1010 Hz, not 1850 Hz
        {300_ext, 3400_ext, 10000_ext, "1.010", "3.100", "0.326", "24.185", "24185.310", "10.268", "10268.061"},
        // 10.488 Hz shows as 0.010
        {10_ext, 11_ext, 15000_ext, "0.010", "0.001", nullptr, nullptr, nullptr, nullptr, nullptr},
        {500000_ext, 500000_ext, 1000000_ext, "500.000", "0.001", "500000.000", "0.000", "0.000", "318.310", "318309.886"},
        // the largest C1 and C2 within the key bounds (C1 = B / (4π·FU·FO·R) grows with B);
        // C2 in pF shows enough digits to tell pi to the last digit of 3.141592653589: a digit
        // longer, it would show 31830988618.379
        {10_ext, 500000_ext, 10_ext, nullptr, "499.990", nullptr, "795758.800", "795758799.965", nullptr, nullptr},
        {10_ext, 10_ext, 10_ext, nullptr, "0.001", "10.000", nullptr, nullptr, "31830988.618", "31830988618.387"},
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
    EXPECT_EQ(z.F, extended::sqrt(10_ext * 1010.9_ext));
    EXPECT_NE(z.F, whole_part(z.F));
}

// Within the rounding of a dozen extended-precision steps, about 1e-18 of the value.
::testing::AssertionResult close_to(Real got, Real want) {
    if (magnitude(got - want) <= magnitude(want) * 1e-17_ext) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(got) << " instead of "
                                         << ::testing::PrintToString(want);
}

// Worked out apart from the code, in 40-digit decimal arithmetic with pi as the double
// 3.141592653589: F = √(FU·FO), Q = F / B, C1 = B / (4 pi F^2 R) and C2 = 1 / (pi R B), both
// in nF. pi to full precision would move C1 and C2 by about 2e-13 of their value.
TEST(Filter, FiguresBeyondTheThreeDecimals) {
    struct Case {
        Real fu, fo, r;
        Real B, F, Q, C1, C2;
    } cases[] = {
        {1234.5_ext, 5678.25_ext, 2200_ext, 4443_ext, 2647.60261840783047673993_ext, 0.595904258025620183826229_ext,
         22.9265213761198540713708_ext, 32.5650038041322451453475_ext},
        {10000_ext, 8800_ext, 15000_ext, 1200_ext, 9380.83151964685910913126_ext, 7.81735959970571592427605_ext,
         0.0723431559508797825903894_ext, 17.6838825657706135220952_ext},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fu.to_double());
        filter::Results z = filter::compute(c.fu, c.fo, c.r);
        EXPECT_EQ(z.B, c.B);
        EXPECT_TRUE(close_to(z.F, c.F));
        EXPECT_TRUE(close_to(z.Q, c.Q));
        EXPECT_TRUE(close_to(z.C1, c.C1));
        EXPECT_TRUE(close_to(z.C2, c.C2));
    }
    // C2 = 1e9 / (pi R B) nF at R 10 and B 1.
    const Real c2 = filter::compute(10_ext, 10_ext, 10_ext).C2;
    EXPECT_TRUE(close_to(c2, 1e8_ext / Real::from_double(3.141592653589)));
    EXPECT_FALSE(close_to(c2, 1e8_ext / 3.14159265358979323846_ext)) << "pi must be the double's value";
}

// The last bits too, as the x87's long double gives them for the same steps: another grouping
// (C as 10^6 / (2 pi F R) in one step, say) moves a bit that the allowance above lets pass.
TEST(Filter, DesignBitsAsTheX87) {
    const filter::Results z = filter::compute(1234.5_ext, 5678.25_ext, 2200_ext);
    const struct {
        const char* what;
        Real got;
        std::uint16_t exponent;
        std::uint64_t significand;
    } figures[] = {
        {"F", z.F, 0x400A, 0xA579A45333199781u},
        {"Q", z.Q, 0x3FFE, 0x988D2E73C4662F5Eu},
        {"C1", z.C1, 0x4003, 0xB769840A0BD6676Du},
        {"C2", z.C2, 0x4004, 0x8242905B73744F4Fu},
    };
    for (const auto& f : figures) {
        EXPECT_EQ(f.got, Real::from_parts(false, f.exponent, f.significand))
            << f.what << ": " << ::testing::PrintToString(f.got);
    }
}

// What holds for any values within the key bounds: the order of the cut-off frequencies does
// not matter to the last bit, F² is FU·FO, pi C2 R B is 1e9 whatever the centre frequency, Q is F / B, and
// C1 / C2 is 1 / (4 Q^2).
TEST(Filter, PropertiesOfTheDesign) {
    const Real values[][3] = {
        {10_ext, 11_ext, 10_ext},
        {10_ext, 30_ext, 10_ext},
        {440.25_ext, 3300.75_ext, 1200_ext},
        {9999.5_ext, 10000_ext, 47000_ext},
        {123456.7_ext, 500000_ext, 1000000_ext},
        {500000_ext, 500000_ext, 1000000_ext},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v[0].to_double());
        filter::Results z = filter::compute(v[0], v[1], v[2]);
        filter::Results swapped = filter::compute(v[1], v[0], v[2]);
        EXPECT_EQ(swapped.B, z.B);
        EXPECT_EQ(swapped.F, z.F);
        EXPECT_EQ(swapped.Q, z.Q);
        EXPECT_EQ(swapped.C1, z.C1);
        EXPECT_EQ(swapped.C2, z.C2);
        EXPECT_GE(z.B, 1_ext);
        EXPECT_EQ(z.B, whole_part(z.B));
        EXPECT_TRUE(close_to(Real::from_double(3.141592653589) * z.C2 * v[2] * z.B, 1e9_ext));
        EXPECT_TRUE(close_to(z.F * z.F, v[0] * v[1]));
        EXPECT_TRUE(close_to(z.Q * z.B, z.F));
        EXPECT_TRUE(close_to(z.C1 / z.C2 * (4_ext * z.Q * z.Q), 1_ext));
    }
}

TEST(Filter, OutOfRangeDifferenceStillGivesAPositiveBandwidth) {
    filter::Results z = filter::compute(10_ext, 1e10_ext, 1000_ext);
    EXPECT_EQ(z.B, 2147483648.0_ext);
}
