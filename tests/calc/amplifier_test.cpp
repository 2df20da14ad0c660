#include "app/calc/amplifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>

#include "app/calc/band_response.h"

namespace {

using calc::Amplifier;
using calc::FilterParts;

// The parts of the calculation for a centre, Q and R: C = 1 / (2π·F·R), C1 = C / (2Q),
// C2 = 2·C·Q.
FilterParts parts_for(double f0, double q, double r) {
    const double c = 1.0 / (2.0 * calc::calc_pi * f0 * r);
    return calc::equal_resistor_parts(r, c / (2.0 * q), 2.0 * c * q);
}

// From a Q of 0.01 to 10000, with the defaults and a Q 50 band among them.
struct Design {
    double f0, q, r;
};
// clang-format off
constexpr Design designs[] = {
    {9380.83, 7.817, 15000}, {10000, 50, 10000}, {1010, 0.3258, 10000}, {632, 0.0316, 10000},
    {20, 1.0, 10}, {500000, 24.5, 1e6}, {1000, 0.01, 1000}, {10000, 10000, 10000},
};
// clang-format on

// The circuit's node equations, solved as they stand with std::complex, for any amplifier gain
// A (out = −A·v(n)) and a signal of 1 V: at n, (out − n)·sC1 + (j − n)/R_b = 0; at j,
// (out − j)/R_a + (n − j)/R_b + (1 − j)·sC2 = 0.
struct Nodes {
    std::complex<double> out, j, input_current;
};

Nodes solve_nodes(const FilterParts& p, std::complex<double> gain, double f_hz) {
    const std::complex<double> s(0, 2 * std::numbers::pi * f_hz);
    const double ga = 1 / p.r_a_ohms, gb = 1 / p.r_b_ohms;
    // Unknowns j and n; out = −gain·n.
    // n: −gain·n·sC1 − n·sC1 + j·gb − n·gb = 0
    // j: −gain·n·ga − j·(ga + gb + sC2) + n·gb = −sC2
    const std::complex<double> a11 = gb, a12 = -gain * s * p.c1_farads - s * p.c1_farads - gb;
    const std::complex<double> a21 = -(ga + gb + s * p.c2_farads), a22 = -gain * ga + gb;
    const std::complex<double> b2 = -s * p.c2_farads;
    const std::complex<double> det = a11 * a22 - a12 * a21;
    const std::complex<double> j = (-a12 * b2) / det, n = (a11 * b2) / det;
    return {-gain * n, j, (1.0 - j) * s * p.c2_farads};
}

std::complex<double> single_pole_gain(double gbw_hz, double f_hz) {
    return calc::real_amplifier_gain / std::complex<double>(1, f_hz * calc::real_amplifier_gain / gbw_hz);
}

}  // namespace

TEST(Amplifier, IdealResponseIsTheBandFilters) {
    for (const Design& d : designs) {
        SCOPED_TRACE(d.q);
        const FilterParts p = parts_for(d.f0, d.q, d.r);
        const calc::BandFilter b = calc::band_filter_of_parts(d.r, p.c1_farads, p.c2_farads);
        for (double x : {0.01, 0.5, 0.999, 1.0, 1.0001, 1.3, 100.0}) {
            const double f = d.f0 * x;
            EXPECT_NEAR(calc::gain_with(p, calc::ideal_amplifier, f), calc::gain_at(b, f), calc::gain_at(b, f) * 1e-12) << x;
        }
        const calc::Passband band = calc::passband(p, calc::ideal_amplifier);
        const calc::BandEdges edges = calc::band_edges(b);
        EXPECT_NEAR(band.lower_hz, edges.lower, edges.lower * 1e-12);
        EXPECT_NEAR(band.upper_hz, edges.upper, edges.upper * 1e-12);
        EXPECT_NEAR(band.peak_hz, b.f0, b.f0 * 1e-12);
        EXPECT_NEAR(band.peak_gain, calc::centre_gain(b), calc::centre_gain(b) * 1e-12);
        EXPECT_NEAR(calc::peak_gain_ideal(p), calc::centre_gain(b), calc::centre_gain(b) * 1e-12);
        EXPECT_NEAR(calc::max_input_amplitude(p, 10) * calc::centre_gain(b), 10, 1e-11);
    }
}

// The closed-loop response against the node equations solved directly, with unequal resistors
// and every kind of amplifier: ideal, the flat gain alone, single poles fast and slow.
TEST(Amplifier, ResponseSolvesTheNodeEquations) {
    const FilterParts unequal[] = {
        {15000, 12000, 72e-12, 17.7e-9}, {10000, 10100, 1.59e-10, 1.59e-6}, {1e6, 2e5, 1e-12, 1e-9}, {100, 300, 1e-6, 1e-7}};
    for (const FilterParts& p : unequal) {
        const double f0 = calc::natural_frequency(p);
        for (double gbw : {std::numeric_limits<double>::infinity(), 1e9, 1e7, 1e5}) {
            for (double x : {0.1, 0.9, 1.0, 1.05, 10.0}) {
                const double f = f0 * x;
                const std::complex<double> gain = std::isinf(gbw) ? std::complex<double>(calc::real_amplifier_gain) : single_pole_gain(gbw, f);
                const std::complex<double> h = solve_nodes(p, gain, f).out;
                const calc::Response r = calc::response_at(p, calc::single_pole_amplifier(gbw), f);
                SCOPED_TRACE(testing::Message() << p.r_a_ohms << " " << gbw << " " << x);
                EXPECT_NEAR(r.re, h.real(), std::abs(h) * 1e-9);
                EXPECT_NEAR(r.im, h.imag(), std::abs(h) * 1e-9);
                EXPECT_NEAR(calc::gain_with(p, calc::single_pole_amplifier(gbw), f), std::abs(h), std::abs(h) * 1e-9);
            }
        }
        // With the ideal amplifier, the node equations as the gain grows without bound.
        const std::complex<double> ideal = solve_nodes(p, 1e12, f0 * 0.97).out;
        EXPECT_NEAR(calc::gain_with(p, calc::ideal_amplifier, f0 * 0.97), std::abs(ideal), std::abs(ideal) * 1e-9);
    }
}

TEST(Amplifier, InputImpedanceIsTheSourceCurrentsAndAtTheCentreTheFormula) {
    const FilterParts unequal[] = {{15000, 12000, 72e-12, 17.7e-9}, {1e6, 2e5, 1e-12, 1e-9}, {100, 300, 1e-6, 1e-7}};
    for (const FilterParts& p : unequal)
        for (double x : {0.2, 1.0, 3.0}) {
            const double f = calc::natural_frequency(p) * x;
            const double z = 1 / std::abs(solve_nodes(p, 1e12, f).input_current);
            EXPECT_NEAR(calc::input_impedance(p, f), z, z * 1e-9) << p.r_a_ohms << " " << x;
        }
    // R / (2Q·√(1 + Q²)): 121.7 Ω for the defaults.
    for (const Design& d : designs) {
        const FilterParts p = parts_for(d.f0, d.q, d.r);
        const double formula = d.r / (2 * d.q * std::sqrt(1 + d.q * d.q));
        EXPECT_NEAR(calc::input_impedance(p, calc::natural_frequency(p)), formula, formula * 1e-12) << d.q;
    }
}

// The peak is the response's largest value and the edges lie at its 1/√2, for amplifiers from
// barely usable to ideal, Q from 0.01 to 10000.
TEST(Amplifier, PassbandIsThePeakAndItsHalfPowerPoints) {
    for (const Design& d : designs) {
        const FilterParts p = parts_for(d.f0, d.q, d.r);
        for (double gbw : {std::numeric_limits<double>::infinity(), 1e12, 1e8, 1e6, d.f0 * 10}) {
            const Amplifier a = calc::single_pole_amplifier(gbw);
            const calc::Passband b = calc::passband(p, a);
            SCOPED_TRACE(testing::Message() << d.q << " " << gbw);
            ASSERT_LT(b.lower_hz, b.peak_hz);
            ASSERT_LT(b.peak_hz, b.upper_hz);
            EXPECT_NEAR(calc::gain_with(p, a, b.peak_hz), b.peak_gain, b.peak_gain * 1e-14);
            for (double step : {1e-6, 1e-3})
                for (double f : {b.peak_hz * (1 - step), b.peak_hz * (1 + step)}) EXPECT_LT(calc::gain_with(p, a, f), b.peak_gain);
            for (double f : {b.lower_hz, b.upper_hz})
                EXPECT_NEAR(calc::gain_with(p, a, f) * std::sqrt(2.0), b.peak_gain, b.peak_gain * 1e-12);
        }
    }
}

TEST(Amplifier, GbwNeededKeepsBothEdgesWithinOnePerCent) {
    struct Case {
        Design design;
        std::optional<double> gbw;
    };
    // clang-format off
    const Case cases[] = {
        {{std::sqrt(8800.0 * 10000), std::sqrt(8800.0 * 10000) / 1200, 15000}, 7.63e6},  // the defaults
        {{10000, 50, 10000}, 5.14e7},       // Q 50 at 10 kHz
        {{1010, 0.3258, 10000}, 7.37e4},    // 300 to 3400 Hz
        {{1000, 0.01, 1000}, 9.89e5},       // up to a hundred times F0
        {{10000, 900, 10000}, 8.48e9},      // the flat gain alone uses up most of the 1 %
        {{10000, 1000, 10000}, std::nullopt},
        {{10000, 10000, 10000}, std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design.q);
        const FilterParts p = parts_for(c.design.f0, c.design.q, c.design.r);
        const std::optional<double> gbw = calc::gbw_needed(p);
        ASSERT_EQ(gbw.has_value(), c.gbw.has_value());
        const calc::Passband ideal = calc::passband(p, calc::ideal_amplifier);
        auto within = [&](double gbw_hz) {
            const calc::Passband b = calc::passband(p, calc::single_pole_amplifier(gbw_hz));
            return std::abs(b.lower_hz / ideal.lower_hz - 1) <= 0.01 && std::abs(b.upper_hz / ideal.upper_hz - 1) <= 0.01;
        };
        if (!gbw) {
            EXPECT_FALSE(within(std::numeric_limits<double>::infinity()));
            continue;
        }
        EXPECT_EQ(*gbw, *c.gbw);
        // At least the least: it does, and so does every faster one; a little less does not.
        for (double faster : {1.0, 1.5, 10.0, 1e6}) EXPECT_TRUE(within(*gbw * faster)) << faster;
        EXPECT_FALSE(within(*gbw / 1.011));
    }
}

TEST(Amplifier, RoundsUpToThreeDigitsExactly) {
    struct Case {
        double x, rounded;
    };
    // clang-format off
    const Case cases[] = {
        {2.3612e6, 2.37e6}, {2.37e6, 2.37e6}, {std::nextafter(2.37e6, 3e6), 2.38e6}, {999.5, 1000},
        {1000, 1000}, {std::nextafter(1000.0, 2e3), 1010}, {9991, 1e4}, {100, 100}, {1.0, 1.0},
        {0.0123401, 0.0124}, {0.125, 0.125},
        {0.1, 0.101},  // the double 0.1 lies just above a tenth
        {0.3, 0.3},    // and 0.3 just below three tenths
        {7.629999999e6, 7.63e6}, {1.2345e300, 1.24e300}, {3e-300, 3.01e-300},  // 3.0000000000000002e-300
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(calc::round_up_to_three_digits(c.x), c.rounded) << c.x;
}
