// The worst case of the tolerances against the circuit itself: the standard set's 16 corners,
// each part at either end of its tolerance, as 16 copies of the filter in one ngspice deck.
// The edges ngspice finds must be those the worst case is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/design.h"
#include "app/calc/tolerance.h"
#include "filter/filter.h"
#include "support/bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using calc::FilterParts;
using calc::Series;
using extended::Real;

struct Design {
    double fu, fo, r;
    Series capacitors, resistors;
};

void PrintTo(const Design& d, std::ostream* os) { *os << d.fu << " " << d.fo << " " << d.r; }

// The defaults, Q 50 at 10 kHz, the telephone band, a high and a low R; their series' usual
// tolerances from 1 % to 20 %.
const Design designs[] = {
    {8800, 10000, 15000, Series::E12, Series::E96},
    {9900, 10100, 10000, Series::E96, Series::E96},
    {300, 3400, 10000, Series::E24, Series::E24},
    {20000, 21000, 1000000, Series::E48, Series::E96},
    {1000, 2000, 10, Series::E6, Series::E24},
};

FilterParts standard_parts_for(const Design& d) {
    const app::Parameters v{Real::from_double(d.fu), Real::from_double(d.fo), Real::from_double(d.r)};
    return calc::parts_of(app::design_of(v, {d.capacitors, d.resistors}).parts);
}

// Corner k: bit i of k sets part i (C1, C2, R_a, R_b) at the top of its tolerance, else at the
// bottom.
FilterParts corner(const FilterParts& p, const calc::Tolerances& t, int k) {
    const auto at = [&](double value, double per_cent, int part) {
        return value * (1 + (k >> part & 1 ? per_cent : -per_cent) / 100);
    };
    FilterParts c;
    c.c1_farads = at(p.c1_farads, t.c_pct, 0);
    c.c2_farads = at(p.c2_farads, t.c_pct, 1);
    c.r_a_ohms = at(p.r_a_ohms, t.r_pct, 2);
    c.r_b_ohms = at(p.r_b_ohms, t.r_pct, 3);
    return c;
}

std::string number(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// The 16 corners as copies of the filter, outputs out0 to out15, each amplifier of open-loop
// gain 1e9 (a centre gain 2·Q² of 5000 costs the edges some 5e-6 of themselves), printed as
// magnitudes around the band: about 100 points across the narrowest band's width.
std::string corners_deck(const std::vector<FilterParts>& corners, double start, double stop, double q) {
    std::string deck = "Corners of the standard set\nVIN in 0 DC 0 AC 1\n";
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const std::string s = std::to_string(k);
        const FilterParts& c = corners[k];
        deck += "RA" + s + " out" + s + " j" + s + " " + number(c.r_a_ohms) + "\n";
        deck += "RB" + s + " j" + s + " n" + s + " " + number(c.r_b_ohms) + "\n";
        deck += "CA" + s + " out" + s + " n" + s + " " + number(c.c1_farads) + "\n";
        deck += "CB" + s + " j" + s + " in " + number(c.c2_farads) + "\n";
        deck += "E" + s + " out" + s + " 0 0 n" + s + " 1e9\n";
    }
    deck += ".options nopage\n";
    for (std::size_t k = 0; k < corners.size(); ++k) deck += ".print ac vm(out" + std::to_string(k) + ")\n";
    const long points = std::max(200L, std::lround(std::ceil(100 * q * std::log(10.0))));
    deck += ".ac dec " + std::to_string(points) + " " + number(start) + " " + number(stop) + "\n.end\n";
    return deck;
}

// ngspice's tables, however it splits them: under each heading "Index frequency vm(...)...",
// rows of as many numbers. The columns by name; "frequency" from the first table.
std::map<std::string, std::vector<double>> read_tables(const std::string& output) {
    std::map<std::string, std::vector<double>> columns;
    std::vector<std::string> names;
    bool first_table = true;
    for (const std::string& line : support::lines_of(output)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (!w.empty() && w[0] == "Index") {
            first_table = columns.empty();
            names = w;
            continue;
        }
        if (names.empty() || w.size() != names.size()) continue;
        char* end = nullptr;
        std::strtod(w[0].c_str(), &end);
        if (*end != '\0') continue;  // the underlining and the page headings
        for (std::size_t c = 1; c < w.size(); ++c)
            if (names[c] != "frequency" || first_table) columns[names[c]].push_back(std::strtod(w[c].c_str(), nullptr));
    }
    return columns;
}

// The −3 dB edges of a magnitude column, relative to its peak: the peak refined by a parabola
// through the three points around it on a logarithmic frequency scale, each crossing of the
// peak's 1/√2 interpolated linearly in log frequency.
calc::BandEdges measured_edges(const std::vector<double>& f, const std::vector<double>& v) {
    std::size_t top = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] > v[top]) top = i;
    if (top == 0 || top + 1 >= v.size()) throw std::runtime_error("the peak lies at the end of the sweep");
    const double y0 = v[top - 1], y1 = v[top], y2 = v[top + 1];
    const double peak = y1 + (y0 - y2) * (y0 - y2) / (8 * (2 * y1 - y0 - y2));
    const double level = peak / std::sqrt(2.0);
    const auto crossing = [&](std::size_t i) {  // between points i and i + 1
        const double t = (level - v[i]) / (v[i + 1] - v[i]);
        return std::exp(std::log(f[i]) + t * (std::log(f[i + 1]) - std::log(f[i])));
    };
    std::size_t lo = top, hi = top;
    while (lo > 0 && v[lo] > level) --lo;
    while (hi + 1 < v.size() && v[hi] > level) ++hi;
    if (v[lo] > level || v[hi] > level) throw std::runtime_error("the sweep does not reach both edges");
    return {crossing(lo), crossing(hi - 1)};
}

class Corners : public testing::TestWithParam<Design> {};

TEST_P(Corners, NgspiceFindsTheWorstCaseEdges) {
    if (!support::program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed (Debian: apt-get install ngspice)";
    const Design& d = GetParam();
    const FilterParts parts = standard_parts_for(d);
    const calc::Tolerances t{calc::default_capacitor_tolerance(d.capacitors),
                             calc::default_resistor_tolerance(d.resistors)};
    const calc::EdgeRange stated = calc::worst_case_edges(parts, t);

    std::vector<FilterParts> corners;
    double q = 0;
    for (int k = 0; k < 16; ++k) {
        corners.push_back(corner(parts, t, k));
        q = std::max(q, calc::band_filter_of(corners.back()).q);
    }
    support::TempDir dir("quorvel-corners");
    support::write_file(dir / "corners.cir", corners_deck(corners, stated.lower_min / 2, stated.upper_max * 2, q));
    support::ProcessOptions o;
    o.cwd = dir.path().string();
    // A home of its own, so that no start-up file of the user's (.spiceinit) takes part.
    o.env = support::environment_without({"HOME", "XDG_CONFIG_HOME", "SPICE_ASCIIRAWFILE"});
    o.env.push_back("HOME=" + dir.path().string());
    o.timeout = std::chrono::seconds(60);
    const support::ProcessResult run = support::run_process({"ngspice", "-b", "corners.cir"}, o);
    ASSERT_EQ(run.exit_code(), 0) << run.out << run.err;
    const auto columns = read_tables(run.out);
    ASSERT_EQ(columns.count("frequency"), 1u) << run.out;
    const std::vector<double>& f = columns.at("frequency");
    ASSERT_GT(f.size(), 100u);

    calc::EdgeRange simulated{1e300, 0, 1e300, 0};
    for (int k = 0; k < 16; ++k) {
        const std::string name = "vm(out" + std::to_string(k) + ")";
        ASSERT_EQ(columns.count(name), 1u) << name << "\n"
                                           << run.out;
        ASSERT_EQ(columns.at(name).size(), f.size()) << name;
        const calc::BandEdges e = measured_edges(f, columns.at(name));
        // Each corner on its own, and what the figures are made of.
        const calc::BandEdges own = calc::band_edges(calc::band_filter_of(corners[k]));
        EXPECT_NEAR(e.lower, own.lower, own.lower * 0.002) << "corner " << k;
        EXPECT_NEAR(e.upper, own.upper, own.upper * 0.002) << "corner " << k;
        simulated.lower_min = std::min(simulated.lower_min, e.lower);
        simulated.lower_max = std::max(simulated.lower_max, e.lower);
        simulated.upper_min = std::min(simulated.upper_min, e.upper);
        simulated.upper_max = std::max(simulated.upper_max, e.upper);
    }
    std::cout << d.fu << " " << d.fo << " " << d.r << ": lower edge " << simulated.lower_min << " to "
              << simulated.lower_max << " Hz (stated " << stated.lower_min << " to " << stated.lower_max
              << "), upper " << simulated.upper_min << " to " << simulated.upper_max << " Hz (stated "
              << stated.upper_min << " to " << stated.upper_max << ")\n";
    const std::pair<double, double> figures[] = {{simulated.lower_min, stated.lower_min},
                                                 {simulated.lower_max, stated.lower_max},
                                                 {simulated.upper_min, stated.upper_min},
                                                 {simulated.upper_max, stated.upper_max}};
    for (const auto& [measured, told] : figures) EXPECT_NEAR(measured, told, told * 0.002);
}

INSTANTIATE_TEST_SUITE_P(FromWideToNarrow, Corners, testing::ValuesIn(designs),
                         [](const testing::TestParamInfo<Design>& info) {
                             const Design& d = info.param;
                             return std::to_string(std::lround(d.fu)) + "_" + std::to_string(std::lround(d.fo)) + "_" +
                                    std::to_string(std::lround(d.r));
                         });

}  // namespace
