#include "app/design.h"
#include "app/calc/tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "filter/filter.h"

using calc::FilterParts;
using calc::Series;
using calc::Tolerances;
using extended::Real;

namespace {

struct Design {
    double fu, fo, r;
    Series capacitors;
    Series resistors;
};

// The defaults, Q 50 at 10 kHz, the telephone band, a high and a low R.
constexpr Design designs[] = {
    {8800, 10000, 15000, Series::E12, Series::E96},
    {9900, 10100, 10000, Series::E96, Series::E96},
    {300, 3400, 10000, Series::E24, Series::E24},
    {20000, 21000, 1000000, Series::E48, Series::E96},
    {1000, 2000, 10, Series::E6, Series::E24},
};

calc::StandardParts standard_parts_for(const Design& d) {
    const app::Parameters v{Real::from_double(d.fu), Real::from_double(d.fo), Real::from_double(d.r)};
    return app::design_of(v, {d.capacitors, d.resistors}).parts;
}

Tolerances default_tolerances(const Design& d) {
    return {calc::default_capacitor_tolerance(d.capacitors), calc::default_resistor_tolerance(d.resistors)};
}

std::uint64_t seed_of(const Design& d) {
    return calc::design_seed(Real::from_double(d.fu), Real::from_double(d.fo), Real::from_double(d.r));
}

calc::BandEdges asked_band(const Design& d) { return {d.fu, d.fo}; }

// The response straight from the node equations, solved as complex numbers: with the inverting
// input at virtual earth, at the junction j (v_out − v_j)/R_a + (v_in − v_j)·sC2 = v_j/R_b, and
// at the inverting input v_j/R_b + v_out·sC1 = 0. For v_in = 1, v_j = −sC1·R_b·v_out.
double node_equation_gain(const FilterParts& p, double f_hz) {
    const std::complex<long double> s(0, 2 * static_cast<long double>(filter::calc_pi) * f_hz);
    const long double ra = p.r_a_ohms, rb = p.r_b_ohms, c1 = p.c1_farads, c2 = p.c2_farads;
    const std::complex<long double> vj_per_vout = -s * c1 * rb;
    // v_out·(1/R_a − vj_per_vout·(1/R_a + sC2 + 1/R_b)) = −sC2
    const std::complex<long double> vout = -s * c2 / (1.0L / ra - vj_per_vout * (1.0L / ra + s * c2 + 1.0L / rb));
    return static_cast<double>(std::abs(vout));
}

// The edges by another route: the roots of ω² ± B·ω − ω0² = 0, with ω0² = 1 / (C1·C2·R_a·R_b)
// and B = (1/R_a + 1/R_b) / C2, in long double.
calc::BandEdges independent_edges(long double c1, long double c2, long double ra, long double rb) {
    const long double w0_squared = 1 / (c1 * c2 * ra * rb);
    const long double b = (1 / ra + 1 / rb) / c2;
    const long double upper = std::sqrt(w0_squared + b * b / 4) + b / 2;
    const long double two_pi = 2 * static_cast<long double>(filter::calc_pi);
    return {static_cast<double>(w0_squared / upper / two_pi), static_cast<double>(upper / two_pi)};
}

}  // namespace

TEST(Tolerance, DefaultsBySeries) {
    const std::pair<Series, double> usual[] = {
        {Series::E6, 20}, {Series::E12, 10}, {Series::E24, 5}, {Series::E48, 2}, {Series::E96, 1}};
    for (const auto& [series, per_cent] : usual) {
        EXPECT_EQ(calc::default_capacitor_tolerance(series), per_cent) << calc::series_name(series);
        EXPECT_EQ(calc::default_resistor_tolerance(series), per_cent) << calc::series_name(series);
    }
}

TEST(Tolerance, TheGeneratorIsXoshiro256StarStarSeededBySplitMix64) {
    // The reference implementation's first outputs from the state {1, 2, 3, 4}.
    calc::BuildGenerator g({1, 2, 3, 4});
    const std::uint64_t reference[] = {11520u, 0u, 1509978240u, 1215971899390074240u, 1216172134540287360u,
                                       607988272756665600u, 16172922978634559625u, 8476171486693032832u};
    for (std::uint64_t r : reference) EXPECT_EQ(g.next(), r);
    // SplitMix64's first four outputs from the seed 1234567 fill the state.
    calc::BuildGenerator seeded(1234567), filled({6457827717110365317u, 3203168211198807973u,
                                                  9817491932198370423u, 4593380528125082431u});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seeded.next(), filled.next()) << i;
}

TEST(Tolerance, TheFilterOfFourPartsIsTheOneOfTheNodeEquations) {
    const FilterParts unequal[] = {
        {15000, 12000, 6.8e-9, 470e-9}, {10000, 10000, 1e-9, 100e-9}, {1000, 4700, 22e-9, 33e-9}};
    for (const FilterParts& p : unequal) {
        SCOPED_TRACE(p.r_a_ohms / p.r_b_ohms);
        const calc::BandFilter b = calc::band_filter_of(p);
        const calc::BandEdges e = calc::band_edges(b);
        const double peak = node_equation_gain(p, b.f0);
        for (double f : {b.f0 / 7, b.f0 / 1.01, b.f0, b.f0 * 1.3, b.f0 * 11})
            EXPECT_NEAR(calc::gain_of(p, f), node_equation_gain(p, f), peak * 1e-12) << f;
        // The centre is the peak, the edges 3 dB below it.
        EXPECT_LT(node_equation_gain(p, b.f0 * 0.999), peak);
        EXPECT_LT(node_equation_gain(p, b.f0 * 1.001), peak);
        for (double edge : {e.lower, e.upper})
            EXPECT_NEAR(node_equation_gain(p, edge) / peak, 1 / std::sqrt(2.0), 1e-9) << edge;
    }
    // Equal resistors: to the bit what the two-resistor formulas give.
    for (const Design& d : designs) {
        const calc::StandardParts s = standard_parts_for(d);
        const calc::BandFilter b = calc::band_filter_of(calc::parts_of(s));
        EXPECT_EQ(b.f0, s.f) << d.fu;
        EXPECT_EQ(b.q, s.q) << d.fu;
    }
}

TEST(Tolerance, WithoutTolerancesEveryBuildIsTheNominalFilter) {
    for (const Design& d : designs) {
        SCOPED_TRACE(d.fu);
        const FilterParts p = calc::parts_of(standard_parts_for(d));
        const calc::BandEdges nominal = calc::band_edges(calc::band_filter_of(p));
        const calc::EdgeRange w = calc::worst_case_edges(p, {});
        for (double edge : {w.lower_min, w.lower_max}) EXPECT_EQ(edge, nominal.lower);
        for (double edge : {w.upper_min, w.upper_max}) EXPECT_EQ(edge, nominal.upper);
        calc::MonteCarlo mc;
        const calc::MonteCarloFigures f = mc.run(p, {}, seed_of(d), asked_band(d), 0.02);
        for (double edge : {f.lower.p05, f.lower.p50, f.lower.p95}) EXPECT_EQ(edge, nominal.lower);
        for (double edge : {f.upper.p05, f.upper.p50, f.upper.p95}) EXPECT_EQ(edge, nominal.upper);
        const bool nominal_within = std::fabs(nominal.lower / d.fu - 1) <= 0.02 && std::fabs(nominal.upper / d.fo - 1) <= 0.02;
        EXPECT_EQ(f.yield_pct, nominal_within ? 100 : 0);
        const double frequencies[] = {nominal.lower / 3, nominal.upper};
        const std::vector<calc::GainRange> envelope = calc::gain_envelope(p, {}, seed_of(d), frequencies);
        ASSERT_EQ(envelope.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(envelope[i].p05, calc::gain_of(p, frequencies[i]));
            EXPECT_EQ(envelope[i].p95, calc::gain_of(p, frequencies[i]));
        }
    }
}

TEST(Tolerance, TheCornersBoundEveryBuild) {
    calc::MonteCarlo mc;
    for (const Design& d : designs) {
        SCOPED_TRACE(d.fu);
        const FilterParts p = calc::parts_of(standard_parts_for(d));
        const Tolerances t = default_tolerances(d);
        const calc::EdgeRange w = calc::worst_case_edges(p, t);
        mc.run(p, t, seed_of(d), asked_band(d), 0.02);
        const auto [lower_min, lower_max] = std::minmax_element(mc.lower_edges().begin(), mc.lower_edges().end());
        const auto [upper_min, upper_max] = std::minmax_element(mc.upper_edges().begin(), mc.upper_edges().end());
        EXPECT_LE(w.lower_min, *lower_min);
        EXPECT_GE(w.lower_max, *lower_max);
        EXPECT_LE(w.upper_min, *upper_min);
        EXPECT_GE(w.upper_max, *upper_max);
        // And not by much: 10,000 builds come near the corners' reach. Each edge moves by about
        // half each part's error; the builds' extremes lie within a quarter of the span of the
        // corners.
        EXPECT_LT(*lower_min - w.lower_min, (w.lower_max - w.lower_min) / 4);
        EXPECT_LT(w.upper_max - *upper_max, (w.upper_max - w.upper_min) / 4);
    }
}

// The Monte Carlo against the same builds drawn independently: std::mt19937_64 with the standard
// library's uniform mapping, 400,000 builds and the edges computed in long double by another
// route. Compared where the sampling error is known without the distribution's density: the
// reference's share of builds at or below the Monte Carlo's p-point. For the k-th smallest of N,
// F(X_(k)) has mean k/(N+1) and standard deviation √(p·(1−p)/N); the reference's share has
// √(p·(1−p)/M) of its own. Five standard deviations of both, and 1/N for the rank's rounding.
// The yield is a binomial share, likewise five standard deviations of both.
TEST(Tolerance, MonteCarloAgreesWithAnIndependentCalculation) {
    constexpr int reference_builds = 400000;
    constexpr double n = calc::monte_carlo_builds, m = reference_builds;
    const auto bound = [&](double p) { return 5 * std::sqrt(p * (1 - p) * (1 / n + 1 / m)) + 1 / n; };
    calc::MonteCarlo mc;
    std::mt19937_64 random(20240525);
    std::uniform_real_distribution<long double> uniform(-1, 1);
    for (const Design& d : designs) {
        SCOPED_TRACE(d.fu);
        const FilterParts p = calc::parts_of(standard_parts_for(d));
        const Tolerances t = default_tolerances(d);
        // A window that lets some builds pass and fails others: the worst case's reach.
        const calc::EdgeRange w = calc::worst_case_edges(p, t);
        const double within = std::max(w.upper_max / d.fo - 1, 1 - w.lower_min / d.fu) / 2;
        const calc::MonteCarloFigures f = mc.run(p, t, seed_of(d), asked_band(d), within);

        std::vector<double> lower(reference_builds), upper(reference_builds);
        int good = 0;
        const long double tc = t.c_pct / 100.0L, tr = t.r_pct / 100.0L;
        for (int i = 0; i < reference_builds; ++i) {
            const long double c1 = p.c1_farads * (1 + tc * uniform(random));
            const long double c2 = p.c2_farads * (1 + tc * uniform(random));
            const long double ra = p.r_a_ohms * (1 + tr * uniform(random));
            const long double rb = p.r_b_ohms * (1 + tr * uniform(random));
            const calc::BandEdges e = independent_edges(c1, c2, ra, rb);
            lower[i] = e.lower;
            upper[i] = e.upper;
            if (std::fabs(e.lower / d.fu - 1) <= within && std::fabs(e.upper / d.fo - 1) <= within) ++good;
        }
        std::sort(lower.begin(), lower.end());
        std::sort(upper.begin(), upper.end());
        const auto share_at_or_below = [&](const std::vector<double>& sorted, double x) {
            return static_cast<double>(std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin()) / m;
        };
        const struct {
            double p, lower, upper;
        } points[] = {{0.05, f.lower.p05, f.upper.p05}, {0.50, f.lower.p50, f.upper.p50}, {0.95, f.lower.p95, f.upper.p95}};
        for (const auto& [q, lo, hi] : points) {
            EXPECT_NEAR(share_at_or_below(lower, lo), q, bound(q)) << "lower edge, p " << q << ": " << lo;
            EXPECT_NEAR(share_at_or_below(upper, hi), q, bound(q)) << "upper edge, p " << q << ": " << hi;
        }
        const double y = good / m;
        EXPECT_GT(y, 0.02);
        EXPECT_LT(y, 0.98);
        EXPECT_NEAR(f.yield_pct / 100, y, bound(y) - 1 / n) << "within " << within;
    }
}

TEST(Tolerance, AnyDesignGivesTheSameFiguresEveryTime) {
    const Design& d = designs[0];
    const FilterParts p = calc::parts_of(standard_parts_for(d));
    const Tolerances t = default_tolerances(d);
    calc::MonteCarlo reused, fresh;
    const calc::MonteCarloFigures first = reused.run(p, t, seed_of(d), asked_band(d), 0.02);
    reused.run(calc::parts_of(standard_parts_for(designs[1])), t, seed_of(designs[1]), asked_band(designs[1]), 0.02);
    const calc::MonteCarloFigures again = reused.run(p, t, seed_of(d), asked_band(d), 0.02);
    const calc::MonteCarloFigures other = fresh.run(p, t, seed_of(d), asked_band(d), 0.02);
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&first, &other, sizeof first), 0);
    // Another seed, other builds.
    const calc::MonteCarloFigures reseeded = fresh.run(p, t, seed_of(d) + 1, asked_band(d), 0.02);
    EXPECT_NE(reseeded.lower.p50, first.lower.p50);
    EXPECT_NE(reseeded.upper.p50, first.upper.p50);

    // The defaults' figures, the same on every machine (the suite runs on aarch64 too): the
    // lower edge 8251, 8814 and 9465 Hz, the upper 9353, 9991 and 10730 Hz, 31.1 % within 2 %.
    const double pinned[] = {0x1.01d6ef867f5adp+13, 0x1.13735bc70534ep+13, 0x1.27c68923ae92dp+13,
                             0x1.2449195240271p+13, 0x1.383aa36dbb8b9p+13, 0x1.4f4f99f8888a2p+13};
    const double figures[] = {first.lower.p05, first.lower.p50, first.lower.p95,
                              first.upper.p05, first.upper.p50, first.upper.p95};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(figures[i], pinned[i]) << i;
    EXPECT_EQ(first.yield_pct, 31.1);
}

// A build passes when |f1/FL − 1| ≤ w and |f2/FH − 1| ≤ w, to the last bit: with w a build's own
// distance, that build counts.
TEST(Tolerance, TheYieldCountsBuildsOnTheWindowsEdge) {
    const Design& d = designs[0];
    const FilterParts p = calc::parts_of(standard_parts_for(d));
    const Tolerances t = default_tolerances(d);
    calc::MonteCarlo mc;
    mc.run(p, t, seed_of(d), asked_band(d), 0.02);
    const std::vector<double> lower(mc.lower_edges().begin(), mc.lower_edges().end());
    const std::vector<double> upper(mc.upper_edges().begin(), mc.upper_edges().end());
    for (std::size_t build : {0u, 17u, 4242u, 9999u}) {
        for (double within : {std::fabs(lower[build] / d.fu - 1), std::fabs(upper[build] / d.fo - 1)}) {
            int good = 0;
            for (std::size_t i = 0; i < lower.size(); ++i)
                good += std::fabs(lower[i] / d.fu - 1) <= within && std::fabs(upper[i] / d.fo - 1) <= within;
            EXPECT_EQ(mc.run(p, t, seed_of(d), asked_band(d), within).yield_pct, 100.0 * good / lower.size())
                << "build " << build << ", within " << within;
        }
    }
    EXPECT_EQ(mc.run(p, t, seed_of(d), asked_band(d), -0.01).yield_pct, 0);
    EXPECT_EQ(mc.run(p, t, seed_of(d), asked_band(d), 1e300).yield_pct, 100);
}

TEST(Tolerance, EachDesignItsOwnSeed) {
    std::vector<std::uint64_t> seeds;
    for (const Design& d : designs) seeds.push_back(seed_of(d));
    // The least step of each asked value makes another design.
    const Real fu = Real::from_double(8800), fo = Real::from_double(10000), r = Real::from_double(15000);
    const Real up = Real::from_parts(false, r.biased_exponent(), r.significand() + 1);
    seeds.push_back(calc::design_seed(fu, fo, up));
    seeds.push_back(calc::design_seed(Real::from_parts(false, fu.biased_exponent(), fu.significand() + 1), fo, r));
    seeds.push_back(calc::design_seed(fu, Real::from_parts(false, fo.biased_exponent(), fo.significand() + 1), r));
    // R and a cut-off exchanged.
    seeds.push_back(calc::design_seed(fu, r, fo));
    std::vector<std::uint64_t> sorted = seeds;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // The cut-offs in either order are one design.
    EXPECT_EQ(calc::design_seed(fo, fu, r), calc::design_seed(fu, fo, r));
}

// The ranks, and the plot's envelope from the builds the Monte Carlo takes: drawn again in the
// order MonteCarlo documents, they give its edges, and their gains the envelope's ranks.
TEST(Tolerance, RanksAndTheEnvelopeOfTheSameBuilds) {
    const Design& d = designs[0];
    const FilterParts p = calc::parts_of(standard_parts_for(d));
    const Tolerances t = default_tolerances(d);
    const std::uint64_t seed = seed_of(d);
    calc::MonteCarlo mc;
    const calc::MonteCarloFigures f = mc.run(p, t, seed, asked_band(d), 0.02);
    std::vector<double> lower(mc.lower_edges().begin(), mc.lower_edges().end());
    std::vector<double> upper(mc.upper_edges().begin(), mc.upper_edges().end());
    std::sort(lower.begin(), lower.end());
    std::sort(upper.begin(), upper.end());
    // Nearest rank: the 500th, 5000th and 9500th smallest of 10,000.
    EXPECT_EQ(f.lower.p05, lower[499]);
    EXPECT_EQ(f.lower.p50, lower[4999]);
    EXPECT_EQ(f.lower.p95, lower[9499]);
    EXPECT_EQ(f.upper.p05, upper[499]);
    EXPECT_EQ(f.upper.p50, upper[4999]);
    EXPECT_EQ(f.upper.p95, upper[9499]);

    calc::BuildGenerator g(seed);
    std::vector<FilterParts> builds;
    std::vector<double> again;
    for (int i = 0; i < calc::monte_carlo_builds; ++i) {
        FilterParts b;
        b.c1_farads = p.c1_farads * (1 + t.c_pct / 100 * g.symmetric());
        b.c2_farads = p.c2_farads * (1 + t.c_pct / 100 * g.symmetric());
        b.r_a_ohms = p.r_a_ohms * (1 + t.r_pct / 100 * g.symmetric());
        b.r_b_ohms = p.r_b_ohms * (1 + t.r_pct / 100 * g.symmetric());
        builds.push_back(b);
        again.push_back(calc::band_edges(calc::band_filter_of(b)).lower);
    }
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, lower);

    const double frequencies[] = {1000, d.fu, 9400, d.fo, 100000};
    const std::vector<calc::GainRange> envelope = calc::gain_envelope(p, t, seed, frequencies);
    ASSERT_EQ(envelope.size(), std::size(frequencies));
    for (std::size_t k = 0; k < envelope.size(); ++k) {
        std::vector<double> gains;
        for (const FilterParts& b : builds) gains.push_back(calc::gain_of(b, frequencies[k]));
        std::sort(gains.begin(), gains.end());
        EXPECT_EQ(envelope[k].p05, gains[499]) << frequencies[k];
        EXPECT_EQ(envelope[k].p95, gains[9499]) << frequencies[k];
    }
}
