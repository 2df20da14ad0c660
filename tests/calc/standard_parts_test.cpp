#include "app/calc/standard_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using calc::Series;
using calc::StandardValue;

namespace {

constexpr Series all_series[] = {Series::E6, Series::E12, Series::E24, Series::E48, Series::E96};

// The nearest value to x in units of 10^unit farads, x taken exactly as the double it is.
StandardValue nearest(double x, int unit, Series s) {
    return calc::nearest_standard(extended::Real::from_double(x), unit, s);
}

extended::Real nanofarads(double farads) { return extended::Real::from_double(farads * 1e9); }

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

TEST(StandardParts, NearestAtDecadeEdges) {
    // Per series the nearest value, as a multiple of a decade, to 0.95, 1.05, 9.9, 10 and
    // 10.1 of it. Nearest in log10: between a and b the boundary is √(a·b), so 0.95 goes to
    // 0.91 in E24 (√0.91 = 0.9539) and 10.1 to 10.2 in E96 (√102 = 10.0995).
    struct Case {
        Series series;
        double at[5];
    };
    const double points[5] = {0.95, 1.05, 9.9, 10, 10.1};
    const Case cases[] = {
        {Series::E6, {1.0, 1.0, 10, 10, 10}},
        {Series::E12, {1.0, 1.0, 10, 10, 10}},
        {Series::E24, {0.91, 1.1, 10, 10, 10}},
        {Series::E48, {0.953, 1.05, 10, 10, 10}},
        {Series::E96, {0.953, 1.05, 10, 10, 10.2}},
    };
    // The same in the pF, nF and µF decades, and across the unit edges.
    for (int unit : {-12, -11, -10, -9, -8, -7, -6, -3}) {
        const double decade = std::pow(10.0, unit);
        for (const Case& c : cases) {
            for (int i = 0; i < 5; ++i) {
                double got = nearest(points[i], unit, c.series).value();
                EXPECT_NEAR(got / decade, c.at[i], 1e-9)
                    << calc::series_name(c.series) << " at " << points[i] << " x " << decade;
            }
        }
    }
}

TEST(StandardParts, NearestIsOnALogScale) {
    // Between 1.0 and 1.5 (E6) the boundary is √1.5 = 1.2247, not the midpoint 1.25.
    EXPECT_EQ(nearest(1.23, -9, Series::E6), (StandardValue{15, -10}));
    EXPECT_EQ(nearest(1.22, -9, Series::E6), (StandardValue{10, -10}));
    // Every series value itself is its own nearest.
    for (Series s : all_series) {
        for (int v : calc::series_values(s)) {
            int exponent10 = v >= 100 ? -11 : -10;
            StandardValue want{v, exponent10};
            EXPECT_EQ(nearest(want.value() * 1e9, -9, s), want) << v;
        }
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
    // FU 10000, FO 8800, R 15000: B = 1200 Hz, F = 9400 Hz, Q = 9400/1200 = 7.8333,
    // C1 = B/(4πF²R) = 72.048 pF, C2 = 1/(πRB) = 17.684 nF. In E12, 72.048 lies below
    // √(68·82) = 74.67, so 68 pF (−5.62 %); 17.684 above √(15·18) = 16.43, so 18 nF (+1.79 %).
    // Then √(C1·C2) = √(68 pF · 18 nF) = 1.1063 nF, F = 1/(2π·15000·1.1063 nF) = 9590.4 Hz
    // (+2.03 %), Q = √(18 nF/68 pF)/2 = √264.71/2 = 8.1349 (+3.85 %). Its band: 1/(2Q) =
    // 0.061464, √(1 + 0.061464²) = 1.001887, so 9590.4·0.940423 = 9019.1 Hz to
    // 9590.4·1.063351 = 10198 Hz; the gain 2Q² = 132.35, 20·log10(132.35) = 42.43 dB.
    const double pi = calc::calc_pi;
    double c1 = 1200 / (4 * pi * 9400.0 * 9400.0 * 15000);
    double q = 9400 / 1200.0;
    calc::StandardParts p =
        calc::standard_parts(nanofarads(c1), nanofarads(1.0 / (pi * 15000 * 1200)), 9400, q, 15000, Series::E12);
    EXPECT_EQ(p.c1, (StandardValue{68, -12}));
    EXPECT_EQ(p.c2, (StandardValue{18, -9}));
    EXPECT_NEAR(p.f, 9590.43, 0.01);
    EXPECT_NEAR(p.q, 8.13489, 1e-5);
    EXPECT_NEAR(p.c1_deviation, -5.619, 0.001);
    EXPECT_NEAR(p.c2_deviation, 1.788, 0.001);
    EXPECT_NEAR(p.f_deviation, 2.026, 0.001);
    EXPECT_NEAR(p.q_deviation, 3.850, 0.001);
    const std::vector<std::string> rows = {
        "   Normwerte E12:",
        "              C1: 68 pF              -5.62 %",
        "              C2: 18 nF              +1.79 %",
        "  Frequenz-Mitte: 9.590 kHz          +2.03 %",
        "            G\u00FCte: 8.135              +3.85 %",
        "           -3 dB: 9.019 kHz bis 10.20 kHz",
        "     Verst\u00E4rkung: 132.4 (42.43 dB)",
    };
    EXPECT_EQ(calc::standard_parts_rows(p, Series::E12), rows);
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
    // C1 = 10 nF and C2 = 1 µF: C = 100 nF, Q = √100/2 = 5; with R = 1 kΩ, F = 1/(2π·1e-4).
    const double pi = calc::calc_pi;
    double f = 1 / (2 * pi * 1000 * 100e-9);
    for (Series s : all_series) {
        calc::StandardParts p = calc::standard_parts(nanofarads(10e-9), nanofarads(1e-6), f, 5, 1000, s);
        EXPECT_NEAR(p.c1_deviation, 0, 1e-9);
        EXPECT_NEAR(p.c2_deviation, 0, 1e-9);
        EXPECT_NEAR(p.f_deviation, 0, 1e-9);
        EXPECT_NEAR(p.q_deviation, 0, 1e-9);
        std::vector<std::string> rows = calc::standard_parts_rows(p, s);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[1], "              C1: 10 nF              +0.00 %");
        EXPECT_EQ(rows[2], "              C2: 1 \u00B5F               +0.00 %");
        EXPECT_EQ(rows[3], "  Frequenz-Mitte: 1.592 kHz          +0.00 %");
    }
}

TEST(StandardParts, NearestIsDecidedExactlyBesideTheBoundary) {
    // The extended reals just below and just above √(a·b) in nanofarads: x² < a·b and x² > a·b
    // exactly (worked out in rational arithmetic), though both are the same as doubles.
    struct Case {
        std::uint16_t biased_exponent;
        std::uint64_t below, above;  // significands of the two neighbours
        Series series;
        StandardValue a, b;
    };
    const Case cases[] = {
        {16383, 0x8c378ba7c42392d0, 0x8c378ba7c42392d1, Series::E12, {10, -10}, {12, -10}},  // √1.2
        {16386, 0xaf456e91b52c7784, 0xaf456e91b52c7785, Series::E12, {10, -9}, {12, -9}},    // √120
        {16380, 0xba04d28d18e034ba, 0xba04d28d18e034bb, Series::E6, {15, -11}, {22, -11}},   // √0.033
    };
    for (const Case& c : cases) {
        const auto below = extended::Real::from_parts(false, c.biased_exponent, c.below);
        const auto above = extended::Real::from_parts(false, c.biased_exponent, c.above);
        EXPECT_EQ(below.to_double(), above.to_double());
        EXPECT_EQ(calc::nearest_standard(below, -9, c.series), c.a) << std::hex << c.below;
        EXPECT_EQ(calc::nearest_standard(above, -9, c.series), c.b) << std::hex << c.above;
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
    // C1 10 nF and C2 1 µF give √(C1·C2) = 100 nF; R = 1591.6 Ω puts the centre at 999.97 Hz,
    // which four digits round to 1000: so 1.000 kHz.
    calc::StandardParts p =
        calc::standard_parts(nanofarads(10e-9), nanofarads(1e-6), 1000, 5, 1591.6, Series::E12);
    EXPECT_NEAR(p.f, 999.97, 0.01);
    EXPECT_EQ(calc::standard_parts_rows(p, Series::E12)[3], "  Frequenz-Mitte: 1.000 kHz          +0.00 %");
}
