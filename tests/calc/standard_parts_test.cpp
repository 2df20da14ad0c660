#include "app/calc/standard_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

using calc::Series;
using calc::StandardValue;

namespace {

constexpr Series all_series[] = {Series::E6, Series::E12, Series::E24, Series::E48, Series::E96};

// A design asked by its exact parts, its centre and Q, and R.
calc::ExactDesign exact_design(double c1, double c2, double f, double q, double r) {
    calc::ExactDesign d;
    d.c1_farads = c1;
    d.c2_farads = c2;
    d.f_hz = f;
    d.q = q;
    d.r = extended::Real::from_double(r);
    return d;
}

const calc::PartsChoice e12_e96{Series::E12, Series::E96};

}  // namespace

TEST(StandardParts, TablesFollowTheGeometricSeries) {
    // E96 is round(100 * 10^(i/96)) throughout; E24 too, but for its historic values.
    auto e96 = calc::series_values(Series::E96);
    ASSERT_EQ(e96.size(), 96u);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(e96[i], std::lround(100 * std::pow(10.0, i / 96.0))) << i;
    }
    const std::set<int> historic = {27, 30, 33, 36, 39, 43, 47, 82};
    auto e24 = calc::series_values(Series::E24);
    ASSERT_EQ(e24.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        long geometric = std::lround(10 * std::pow(10.0, i / 24.0));
        if (historic.count(e24[i])) {
            EXPECT_NE(e24[i], geometric) << i;
        } else {
            EXPECT_EQ(e24[i], geometric) << i;
        }
    }
    // Each coarser series is every second value of the next finer one.
    const std::pair<Series, Series> halves[] = {
        {Series::E6, Series::E12}, {Series::E12, Series::E24}, {Series::E48, Series::E96}};
    for (auto [coarse, fine] : halves) {
        auto c = calc::series_values(coarse);
        auto f = calc::series_values(fine);
        ASSERT_EQ(c.size() * 2, f.size());
        for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i], f[2 * i]);
    }
}

TEST(StandardParts, SeriesNames) {
    EXPECT_EQ(calc::series_named("E12"), Series::E12);
    EXPECT_EQ(calc::series_named("e96"), Series::E96);
    EXPECT_EQ(calc::series_named("E6"), Series::E6);
    for (const char* bad : {"", "E", "E3", "E192", "12", "E12 ", "X12", "E1"}) {
        EXPECT_EQ(calc::series_named(bad), std::nullopt) << bad;
    }
}

TEST(StandardParts, CapacitanceText) {
    // clang-format off
    const std::pair<StandardValue, const char*> cases[] = {
        {{12, -12}, "12 pF"},      {{82, -11}, "820 pF"},     {{100, -11}, "1 nF"},
        {{10, -10}, "1 nF"},       {{47, -10}, "4.7 nF"},     {{332, -11}, "3.32 nF"},
        {{12, -8}, "120 nF"},      {{10, -7}, "1 \u00B5F"},   {{68, -5}, "680 \u00B5F"},
        {{22, -2}, "220000 \u00B5F"}, {{51, -21}, "0.000000051 pF"}, {{976, -15}, "0.976 pF"},
    };
    // clang-format on
    for (auto [v, text] : cases) EXPECT_EQ(calc::format_capacitance(v), text);
}

TEST(StandardParts, FourSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {8841.94, "8842"},
        {8.84194, "8.842"},
        {49.2183, "49.22"},
        {50, "50.00"},
        {9.9996, "10.00"},
        {999.96, "1000"},
        {3141592.654, "3142000"},
        {0.0123456, "0.01235"},
        // exact ties go to the even digit, as printf rounds them
        {15.125, "15.12"},
        {15.375, "15.38"},
        {-11.625, "-11.62"},
        {8168.5, "8168"},
        {8169.5, "8170"},
        {99995, "100000"},
        {0.0001, "0.0001000"},
        {-0.5, "-0.5000"},
    };
    for (auto [x, text] : cases) EXPECT_EQ(calc::four_digits(x), text) << x;
}

TEST(StandardParts, TheDefaultsWorkedOutByHand) {
    // FU 10000, FO 8800, R 15000: B = 1200 Hz, F = √(10000·8800) = 9380.83 Hz, Q = F/B =
    // 7.81736, C1 = B/(4πF²R) = 72.343 pF, C2 = 1/(πRB) = 17.684 nF. The set chosen from E12
    // and E96 is 47 pF, 12 nF and 22.6 kΩ: √(C1·C2) = 751.00 pF, F = 1/(2π·22600·751.00 pF) =
    // 9377.18 Hz (-0.04 %), Q = √(12 nF/47 pF)/2 = 7.98935 (+2.20 %). Its band: 1/(2Q) =
    // 0.062583, √(1 + 0.062583²) = 1.001956, so 8808.7 Hz to 9982.4 Hz; the gain 2Q² =
    // 127.66, 20·log10(127.66) = 42.12 dB.
    const double pi = calc::calc_pi;
    const double f = std::sqrt(10000.0 * 8800.0), q = f / 1200;
    const calc::StandardParts p =
        calc::standard_parts(exact_design(1200 / (4 * pi * f * f * 15000), 1 / (pi * 15000 * 1200), f, q, 15000), e12_e96);
    EXPECT_EQ(p.set.c1, (StandardValue{47, -12}));
    EXPECT_EQ(p.set.c2, (StandardValue{12, -9}));
    EXPECT_EQ(p.set.r, (StandardValue{226, 2}));
    EXPECT_NEAR(p.f, 9377.18, 0.01);
    EXPECT_NEAR(p.q, 7.98935, 1e-5);
    EXPECT_NEAR(p.c1_deviation, -35.032, 0.001);
    EXPECT_NEAR(p.c2_deviation, -32.142, 0.001);
    EXPECT_NEAR(p.r_deviation, 50.667, 0.001);
    EXPECT_NEAR(p.f_deviation, -0.039, 0.001);
    EXPECT_NEAR(p.q_deviation, 2.200, 0.001);
    const std::vector<std::string> rows = {
        "   Normwerte E12:",
        "              C1: 47 pF             -35.03 %",
        "              C2: 12 nF             -32.14 %",
        "               R: 22.6 k\u03A9 (E96)     +50.67 %",
        "  Frequenz-Mitte: 9.377 kHz          -0.04 %",
        "            G\u00FCte: 7.989              +2.20 %",
        "           -3 dB: 8.809 kHz bis 9.982 kHz",
        "     Verst\u00E4rkung: 127.7 (42.12 dB)",
    };
    EXPECT_EQ(calc::standard_parts_rows(p, e12_e96), rows);
}

TEST(StandardParts, BandRows) {
    // The defaults' exact design, F0 9400 Hz and Q 7.8333: 1/(2Q) = 0.063830,
    // √(1 + 0.063830²) = 1.0020350, so 8819.13 Hz to 10019.13 Hz; 2Q² = 122.72 = 41.78 dB.
    // Q = 0.5: F0·(√2 ∓ 1) and a gain of 1/2, −6.021 dB; Q = 500: 1 Hz either side of 1 kHz.
    const std::pair<calc::BandFilter, std::vector<std::string>> cases[] = {
        {{9400, 9400 / 1200.0},
         {"           -3 dB: 8.819 kHz bis 10.02 kHz", "     Verst\u00E4rkung: 122.7 (41.78 dB)"}},
        {{1000, 0.5}, {"           -3 dB: 414.2 Hz bis 2.414 kHz", "     Verst\u00E4rkung: 0.5000 (-6.021 dB)"}},
        {{1000, 500}, {"           -3 dB: 999.0 Hz bis 1.001 kHz", "     Verst\u00E4rkung: 500000 (114.0 dB)"}},
        {{20, 1}, {"           -3 dB: 12.36 Hz bis 32.36 Hz", "     Verst\u00E4rkung: 2.000 (6.021 dB)"}},
    };
    for (const auto& [filter, rows] : cases) EXPECT_EQ(calc::band_rows(filter), rows) << filter.f0;
}

TEST(StandardParts, FrequencyUnitByTheRoundedFigure) {
    // clang-format off
    const std::pair<double, const char*> cases[] = {
        {10, "10.00 Hz"}, {999.94, "999.9 Hz"}, {999.96, "1.000 kHz"}, {1000, "1.000 kHz"},
        {10019.13, "10.02 kHz"}, {603500, "603.5 kHz"},
    };
    // clang-format on
    for (auto [hz, text] : cases) EXPECT_EQ(calc::frequency_text(hz), text) << hz;
}

TEST(StandardParts, PartsEqualToTheWantedValuesDeviateByNothing) {
    // C1 = 10 nF, C2 = 1 µF and R = 1 kΩ lie in every series: C = 100 nF, Q = √100/2 = 5,
    // F = 1/(2π·1e-4). The exact parts themselves are the set, and R stays whether kept or not.
    const double pi = calc::calc_pi;
    double f = 1 / (2 * pi * 1000 * 100e-9);
    for (Series s : all_series) {
        for (std::optional<Series> resistors : {std::optional<Series>(Series::E96), std::optional<Series>(Series::E24),
                                                std::optional<Series>()}) {
            const calc::PartsChoice choice{s, resistors};
            calc::StandardParts p = calc::standard_parts(exact_design(10e-9, 1e-6, f, 5, 1000), choice);
            EXPECT_NEAR(p.c1_deviation, 0, 1e-9);
            EXPECT_NEAR(p.c2_deviation, 0, 1e-9);
            EXPECT_NEAR(p.r_deviation, 0, 1e-9);
            EXPECT_NEAR(p.f_deviation, 0, 1e-9);
            EXPECT_NEAR(p.q_deviation, 0, 1e-9);
            EXPECT_EQ(p.set.error, 0);
            std::vector<std::string> rows = calc::standard_parts_rows(p, choice);
            ASSERT_EQ(rows.size(), 8u);
            EXPECT_EQ(rows[1], "              C1: 10 nF              +0.00 %");
            EXPECT_EQ(rows[2], "              C2: 1 \u00B5F               +0.00 %");
            const std::string r_value =
                resistors ? "1 k\u03A9 (" + std::string(calc::series_name(*resistors)) + ")" : "1.000 k\u03A9";
            EXPECT_EQ(rows[3], "               R: " + r_value +
                                   std::string(16 - (resistors ? 7 + calc::series_name(*resistors).size() : 8), ' ') +
                                   "   +0.00 %");
            EXPECT_EQ(rows[4], "  Frequenz-Mitte: 1.592 kHz          +0.00 %");
        }
    }
}

TEST(StandardParts, DeviationsToTwoDecimals) {
    // clang-format off
    const std::pair<double, const char*> cases[] = {
        {4.6051, "+4.61 %"}, {-5.9368, "-5.94 %"}, {0.004, "+0.00 %"}, {-0.004, "+0.00 %"},
        {-0.005001, "-0.01 %"}, {123.456, "+123.46 %"}, {0, "+0.00 %"},
    };
    // clang-format on
    for (auto [d, text] : cases) EXPECT_EQ(calc::deviation_text(d), text) << d;
}

TEST(StandardParts, TheCentreOfThePartsInKilohertzFromTheRoundedFigure) {
    // C1 10 nF and C2 1 µF give √(C1·C2) = 100 nF; R = 1591.6 Ω kept puts the centre at
    // 999.97 Hz, which four digits round to 1000: so 1.000 kHz.
    const calc::PartsChoice keep{Series::E12, std::nullopt};
    calc::StandardParts p = calc::standard_parts(exact_design(10e-9, 1e-6, 1000, 5, 1591.6), keep);
    EXPECT_NEAR(p.f, 999.97, 0.01);
    EXPECT_EQ(calc::standard_parts_rows(p, keep)[4], "  Frequenz-Mitte: 1.000 kHz          +0.00 %");
}

TEST(StandardParts, ResistanceText) {
    // clang-format off
    const std::pair<StandardValue, const char*> exact[] = {
        {{499, -2}, "4.99 \u03A9"}, {{10, 0}, "10 \u03A9"}, {{976, 0}, "976 \u03A9"}, {{100, 1}, "1 k\u03A9"},
        {{226, 2}, "22.6 k\u03A9"}, {{59, 2}, "5.9 k\u03A9"}, {{15, 5}, "1.5 M\u03A9"}, {{200, 4}, "2 M\u03A9"},
    };
    const std::pair<double, const char*> four[] = {
        {15000, "15.00 k\u03A9"}, {999.96, "1.000 k\u03A9"}, {10, "10.00 \u03A9"}, {1e6, "1.000 M\u03A9"},
        {1591.6, "1.592 k\u03A9"},
    };
    // clang-format on
    for (auto [v, text] : exact) EXPECT_EQ(calc::format_resistance(v), text);
    for (auto [ohms, text] : four) EXPECT_EQ(calc::resistance_text(ohms), text) << ohms;
}
