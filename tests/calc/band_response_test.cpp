#include "app/calc/band_response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Design {
    double f0, q, r;
};

// From the defaults to a narrow band near the top and a wide one at the bottom of the range.
constexpr Design designs[] = {
    {9400, 7.833, 15000},
    {1500, 1.5, 1500},
    {500000, 500000, 1e6},
    {20, 1.0, 10},
    {1850, 0.5968, 10000},
};

}  // namespace

TEST(BandResponse, PartsMadeFromCentreAndQGiveThemBack) {
    for (const Design& d : designs) {
        // The calculation's relations: C = 1 / (2π·F·R), C1 = C / (2Q), C2 = 2·C·Q.
        const double c = 1.0 / (2.0 * calc::calc_pi * d.f0 * d.r);
        const calc::BandFilter b = calc::band_filter_of_parts(d.r, c / (2.0 * d.q), 2.0 * c * d.q);
        EXPECT_NEAR(b.f0, d.f0, d.f0 * 1e-12) << d.f0;
        EXPECT_NEAR(b.q, d.q, d.q * 1e-12) << d.f0;
    }
}

TEST(BandResponse, EdgesLieThreeDecibelsDownAroundTheCentre) {
    for (const Design& d : designs) {
        const calc::BandFilter b{d.f0, d.q};
        const calc::BandEdges e = calc::band_edges(b);
        SCOPED_TRACE(d.f0);
        EXPECT_DOUBLE_EQ(calc::centre_gain(b), 2.0 * d.q * d.q);
        EXPECT_NEAR(calc::gain_at(b, d.f0), calc::centre_gain(b), calc::centre_gain(b) * 1e-14);
        // Bandwidth F0 / Q and geometric centre F0.
        EXPECT_NEAR(e.upper - e.lower, d.f0 / d.q, d.f0 / d.q * 1e-9);
        EXPECT_NEAR(e.lower * e.upper, d.f0 * d.f0, d.f0 * d.f0 * 1e-14);
        for (double edge : {e.lower, e.upper}) {
            EXPECT_NEAR(calc::gain_at(b, edge) / calc::centre_gain(b), 1.0 / std::sqrt(2.0), 1e-9) << edge;
        }
        // Symmetric on a logarithmic scale, and falling away from the centre on both sides.
        EXPECT_NEAR(calc::gain_at(b, d.f0 / 3), calc::gain_at(b, d.f0 * 3), calc::centre_gain(b) * 1e-12);
        EXPECT_LT(calc::gain_at(b, d.f0 * 10), calc::gain_at(b, d.f0 * 3));
        EXPECT_LT(calc::gain_at(b, d.f0 / 10), calc::gain_at(b, d.f0 / 3));
    }
}

TEST(BandResponse, KnownFigures) {
    // Q = 1/2: edges F0·(√2 ∓ 1); a decade below the centre, x = 0.1, the gain is
    // 2Q²·(x/Q) / √((1 − x²)² + (x/Q)²).
    const calc::BandFilter b{1000, 0.5};
    const calc::BandEdges e = calc::band_edges(b);
    EXPECT_NEAR(e.lower, 1000 * (std::sqrt(2.0) - 1), 1e-9);
    EXPECT_NEAR(e.upper, 1000 * (std::sqrt(2.0) + 1), 1e-9);
    EXPECT_NEAR(calc::gain_at(b, 100), 0.5 * 0.2 / std::sqrt(0.99 * 0.99 + 0.04), 1e-15);
    EXPECT_NEAR(calc::decibels(calc::centre_gain(calc::BandFilter{1, 7.833})), 41.78, 0.005);
    EXPECT_DOUBLE_EQ(calc::decibels(100), 40);
}
