// What the amplifier does, checked in ngspice on the program's own deck (calc::spice_deck)
// with single-pole amplifiers: at the GBW the program states both -3 dB edges stay within 1 %
// of the ideal amplifier's, at 0.8 times it they do not; the input impedance the program
// states is the source's voltage over its current. The deck's own analysis is replaced by a
// control block that writes the response with all its digits (the table .print writes has
// six), so that edges a millionth from the 1 % line are told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/calc/amplifier.h"
#include "app/calc/band_response.h"
#include "app/calc/spice_deck.h"
#include "app/calc/standard_parts.h"
#include "filter/filter.h"
#include "support/bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using support::lines_of;

struct Design {
    const char *fu, *fo, *r;
};

void PrintTo(const Design& d, std::ostream* os) { *os << d.fu << " " << d.fo << " " << d.r; }

// The design as the program computes it: the exact parts, the standard set (E12, E96), and
// both as the amplifier module sees them.
struct Computed {
    calc::SpiceDesign deck;
    calc::FilterParts exact, standard;
};

double value(const calc::StandardValue& v) { return v.digits * std::pow(10.0, v.exponent10); }

Computed compute(const Design& d) {
    const extended::Real fu = extended::Real::from_double(std::stod(d.fu));
    const extended::Real fo = extended::Real::from_double(std::stod(d.fo));
    const extended::Real r = extended::Real::from_double(std::stod(d.r));
    const filter::Results z = filter::compute(fu, fo, r);
    calc::ExactDesign exact;
    exact.c1_farads = z.C1.to_double() * 1e-9;
    exact.c2_farads = z.C2.to_double() * 1e-9;
    exact.f_hz = z.F.to_double();
    exact.q = z.Q.to_double();
    exact.r = r;
    Computed c;
    c.deck.fu_hz = fu.to_double();
    c.deck.fo_hz = fo.to_double();
    c.deck.r_ohms = r.to_double();
    c.deck.c1_farads = exact.c1_farads;
    c.deck.c2_farads = exact.c2_farads;
    c.deck.standard = calc::standard_parts(exact, {calc::Series::E12, calc::Series::E96});
    c.exact = calc::equal_resistor_parts(r.to_double(), exact.c1_farads, exact.c2_farads);
    const calc::StandardSet& set = c.deck.standard.set;
    c.standard = calc::equal_resistor_parts(set.r_ohms, value(set.c1), value(set.c2));
    return c;
}

// The ideal amplifier's edges: the formula.
calc::BandEdges ideal_edges(const calc::FilterParts& p) {
    return calc::band_edges(calc::band_filter_of_parts(p.r_a_ohms, p.c1_farads, p.c2_farads));
}

struct Measured {
    double peak_gain = 0, lower = 0, upper = 0;
};

// The cubic through four points (x[i], y[i]) at x.
double cubic(const double* x, const double* y, double at) {
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        double term = y[i];
        for (int j = 0; j < 4; ++j)
            if (j != i) term *= (at - x[j]) / (x[i] - x[j]);
        sum += term;
    }
    return sum;
}

// The peak, from the parabola through the three points around the largest (in log
// frequency), and the two frequencies where the gain is its 1/√2, each from the cubic
// through the four points around the crossing.
Measured measure(const std::vector<double>& frequency, const std::vector<double>& gain) {
    const std::size_t n = gain.size();
    std::vector<double> x;
    for (double f : frequency) x.push_back(std::log(f));
    const std::size_t top = static_cast<std::size_t>(std::max_element(gain.begin(), gain.end()) - gain.begin());
    if (top < 2 || top + 3 > n) throw std::runtime_error("the peak lies at the end of the sweep");
    Measured m;
    const double y0 = gain[top - 1], y1 = gain[top], y2 = gain[top + 1];
    const double h = (x[top + 1] - x[top - 1]) / 2;
    const double shift = h * (y0 - y2) / (2 * (y0 - 2 * y1 + y2));
    m.peak_gain = y1 - (y0 - y2) * shift / (4 * h);
    const double level = m.peak_gain / std::sqrt(2.0);
    auto crossing = [&](std::size_t i) {  // between points i and i + 1, 1 ≤ i, i + 2 < n
        if (i < 1 || i + 2 >= n) throw std::runtime_error("an edge at the end of the sweep");
        double lo = x[i], hi = x[i + 1];
        const bool rising = gain[i] < level;
        for (int k = 0; k < 80; ++k) {
            const double mid = (lo + hi) / 2;
            ((cubic(&x[i - 1], &gain[i - 1], mid) < level) == rising ? lo : hi) = mid;
        }
        return std::exp((lo + hi) / 2);
    };
    std::size_t i = top;
    while (i > 0 && gain[i] > level) --i;
    m.lower = crossing(i);
    i = top;
    while (i + 1 < n && gain[i] > level) ++i;
    m.upper = crossing(i - 1);
    return m;
}

class Ngspice : public testing::Test {
protected:
    void SetUp() override {
        if (!support::program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed (Debian: apt-get install ngspice)";
    }

    // The deck's circuit with `analysis` (control commands) in place of its .print and .ac;
    // ngspice runs in a directory and a home of its own, so that no .spiceinit takes part.
    // Returns the file the commands wrote, `data.txt`.
    std::string run(const std::string& deck, const std::string& analysis) {
        const std::size_t cut = deck.find("\n.options nopage");
        if (cut == std::string::npos) throw std::runtime_error("no .options line in\n" + deck);
        // All of a double's digits; quit, or ngspice fails for want of a .print.
        const std::string circuit = deck.substr(0, cut + 1) + ".control\nset numdgt=15\n" + analysis + "quit\n.endc\n.end\n";
        support::write_file(dir_ / "amplifier.cir", circuit);
        support::ProcessOptions o;
        o.cwd = dir_.path().string();
        o.env = support::environment_without({"HOME", "XDG_CONFIG_HOME", "SPICE_ASCIIRAWFILE"});
        o.env.push_back("HOME=" + dir_.path().string());
        o.timeout = std::chrono::seconds(60);
        const support::ProcessResult r = support::run_process({"ngspice", "-b", "amplifier.cir"}, o);
        EXPECT_EQ(r.exit_code(), 0) << r.out << r.err;
        return support::read_file(dir_ / "data.txt");
    }

    // Both outputs' bands, from the deck's own sweep with at least 20000 points a decade.
    std::pair<Measured, Measured> bands(const calc::SpiceDesign& d) {
        const std::string deck = calc::spice_deck(d);
        const std::size_t ac = deck.find("\n.ac dec ");
        if (ac == std::string::npos) throw std::runtime_error("no .ac line in\n" + deck);
        std::istringstream words(deck.substr(ac + 9, deck.find('\n', ac + 1) - ac - 9));
        long points = 0;
        std::string start, stop;
        words >> points >> start >> stop;
        const std::string sweep = "ac dec " + std::to_string(std::max(points, 20000L)) + " " + start + " " + stop + "\n";
        const std::string data = run(deck, sweep + "wrdata data.txt vm(out) vm(out_norm)\n");
        std::vector<double> f, out, out_norm;
        for (const std::string& line : lines_of(data)) {
            std::istringstream row(line);
            double f1 = 0, v1 = 0, f2 = 0, v2 = 0;
            if (!(row >> f1 >> v1 >> f2 >> v2)) continue;
            f.push_back(f1);
            out.push_back(v1);
            out_norm.push_back(v2);
        }
        if (f.size() < 1000) throw std::runtime_error("too short a response:\n" + data);
        return {measure(f, out), measure(f, out_norm)};
    }

    support::TempDir dir_{"quorvel-amplifier"};
};

// The defaults, Q 50 at 10 kHz, a wide band, the highest R and a low one.
const Design designs[] = {
    {"8800", "10000", "15000"},
    {"9900", "10100", "10000"},
    {"300", "3400", "10000"},
    {"20000", "21000", "1000000"},
    {"1000", "2000", "100"},
};

class AmplifierInNgspice : public Ngspice, public testing::WithParamInterface<Design> {};

double shift(double edge, double ideal) { return std::abs(edge / ideal - 1); }

TEST_P(AmplifierInNgspice, AtTheGbwStatedBothEdgesStayWithinOnePerCentAndAt80PerCentNot) {
    const Design& d = GetParam();
    const Computed c = compute(d);
    const calc::FilterParts parts[] = {c.exact, c.standard};
    for (int which = 0; which < 2; ++which) {
        const calc::FilterParts& p = parts[which];
        const std::optional<double> gbw = calc::gbw_needed(p);
        ASSERT_TRUE(gbw.has_value());
        const calc::BandEdges ideal = ideal_edges(p);
        for (double times : {1.0, 0.8}) {
            calc::SpiceDesign deck = c.deck;
            deck.gbw_hz = *gbw * times;
            const auto [out, out_norm] = bands(deck);
            const Measured& m = which == 0 ? out : out_norm;
            const std::string where = std::string(d.fu) + " " + d.fo + " " + d.r + (which == 0 ? ", exact parts" : ", standard parts") + ", GBW " + std::to_string(*gbw * times);
            std::cout << where << ": " << m.lower << " (" << 100 * (m.lower / ideal.lower - 1) << " %) to " << m.upper << " ("
                      << 100 * (m.upper / ideal.upper - 1) << " %) Hz, ideal " << ideal.lower << " to " << ideal.upper << "\n";
            // The simulated band is the one the program computes for this amplifier.
            const calc::Passband model = calc::passband(p, calc::single_pole_amplifier(*gbw * times));
            EXPECT_NEAR(m.lower, model.lower_hz, model.lower_hz * 1e-7) << where;
            EXPECT_NEAR(m.upper, model.upper_hz, model.upper_hz * 1e-7) << where;
            EXPECT_NEAR(m.peak_gain, model.peak_gain, model.peak_gain * 1e-7) << where;
            const bool within = shift(m.lower, ideal.lower) <= 0.01 && shift(m.upper, ideal.upper) <= 0.01;
            EXPECT_EQ(within, times == 1.0) << where;
        }
    }
}

TEST_P(AmplifierInNgspice, InputImpedanceAtTheCentreIsTheSourcesVoltageOverItsCurrent) {
    const Design& d = GetParam();
    const Computed c = compute(d);
    // A source of 0 V in series with each copy's C2 measures that copy's current alone. The
    // figure is the ideal amplifier's: the deck's gain of 1e6 would move it by some 2Q²/1e6,
    // so the amplifiers get 1e12.
    std::string deck;
    for (const std::string& line : lines_of(calc::spice_deck(c.deck))) {
        if (line.rfind("E1 ", 0) == 0 || line.rfind("E2 ", 0) == 0)
            deck += line.substr(0, line.rfind(' ')) + " 1e12\n";
        else if (line.rfind("C2 j in ", 0) == 0)
            deck += "C2 j sense" + line.substr(7) + "\nVS1 in sense DC 0\n";
        else if (line.rfind("C4 j_norm in ", 0) == 0)
            deck += "C4 j_norm sense_norm" + line.substr(12) + "\nVS2 in sense_norm DC 0\n";
        else
            deck += line + "\n";
    }
    const calc::FilterParts parts[] = {c.exact, c.standard};
    for (int which = 0; which < 2; ++which) {
        const calc::FilterParts& p = parts[which];
        const double f = calc::natural_frequency(p);
        char sweep[128];
        std::snprintf(sweep, sizeof sweep, "ac lin 1 %.15g %.15g\n", f, f);
        const std::string source = which == 0 ? "vs1" : "vs2";
        const std::string data = run(deck, sweep + ("let z = mag(v(in)) / mag(i(" + source + "))\nwrdata data.txt z\n"));
        std::istringstream row(data);
        double frequency = 0, z = 0;
        ASSERT_TRUE(row >> frequency >> z) << data;
        const double stated = calc::input_impedance(p, f);
        std::cout << d.fu << " " << d.fo << " " << d.r << (which == 0 ? ", exact parts" : ", standard parts") << ": |Zin| at " << f
                  << " Hz " << z << " Ohm, stated " << stated << "\n";
        EXPECT_NEAR(z, stated, stated * 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, AmplifierInNgspice, testing::ValuesIn(designs), [](const testing::TestParamInfo<Design>& info) {
    return std::string(info.param.fu) + "_" + info.param.fo + "_" + info.param.r;
});

// Q 1667: the flat gain of 1e5 alone (a pole far beyond anything) moves the band by more than
// 1 %, so no GBW is stated.
TEST_F(Ngspice, BeyondQ1000NoAmplifierWillDo) {
    const Computed c = compute({"9997", "10003", "10000"});
    ASSERT_FALSE(calc::gbw_needed(c.exact).has_value());
    calc::SpiceDesign deck = c.deck;
    deck.gbw_hz = 1e30;
    const std::string data = run(calc::spice_deck(deck), "ac lin 100001 9500 10500\nwrdata data.txt vm(out)\n");
    std::vector<double> f, out;
    for (const std::string& line : lines_of(data)) {
        std::istringstream row(line);
        double f1 = 0, v1 = 0;
        if (row >> f1 >> v1) {
            f.push_back(f1);
            out.push_back(v1);
        }
    }
    const Measured m = measure(f, out);
    const calc::BandEdges ideal = ideal_edges(c.exact);
    std::cout << "9997 10003 10000, flat gain 1e5: " << m.lower << " to " << m.upper << " Hz, ideal " << ideal.lower << " to " << ideal.upper << "\n";
    const calc::Passband model = calc::passband(c.exact, {calc::real_amplifier_gain, std::numeric_limits<double>::infinity()});
    EXPECT_NEAR(m.lower, model.lower_hz, model.lower_hz * 1e-7);
    EXPECT_NEAR(m.upper, model.upper_hz, model.upper_hz * 1e-7);
    EXPECT_FALSE(shift(m.lower, ideal.lower) <= 0.01 && shift(m.upper, ideal.upper) <= 0.01);
}

// gnucap reads the deck with single-pole amplifiers as it is and finds the peak the program
// computes for them (to the five digits it prints).
TEST(Gnucap, ReadsTheDeckWithSinglePoleAmplifiers) {
    if (!support::program_on_path("gnucap")) GTEST_SKIP() << "gnucap is not installed (Debian: apt-get install gnucap)";
    Computed c = compute({"8800", "10000", "15000"});
    c.deck.gbw_hz = 7.63e6;
    support::TempDir dir("quorvel-amplifier");
    support::write_file(dir / "amplifier.cir", calc::spice_deck(c.deck));
    support::ProcessOptions o;
    o.cwd = dir.path().string();
    o.env = support::environment_without({"HOME", "XDG_CONFIG_HOME"});
    o.env.push_back("HOME=" + dir.path().string());
    o.timeout = std::chrono::seconds(60);
    const support::ProcessResult r = support::run_process({"gnucap", "-b", "amplifier.cir"}, o);
    ASSERT_EQ(r.exit_code(), 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("^ ?"), std::string::npos) << r.out;  // a line it could not read
    // The table's rows: frequency, vdb(out), vdb(out_norm); the gains near the peak carry no
    // scale letter.
    double peak_db = -1e9;
    std::size_t rows = 0;
    for (const std::string& line : lines_of(r.out)) {
        std::istringstream row(line);
        std::string f, out, out_norm;
        if (!(row >> f >> out >> out_norm) || !std::isdigit(static_cast<unsigned char>(f[0]))) continue;
        ++rows;
        char* end = nullptr;
        const double db = std::strtod(out.c_str(), &end);
        if (*end == '\0') peak_db = std::max(peak_db, db);
    }
    EXPECT_GT(rows, 1000u) << r.out;
    const double model = 20 * std::log10(calc::passband(c.exact, calc::single_pole_amplifier(7.63e6)).peak_gain);
    EXPECT_NEAR(peak_db, model, 0.002) << r.out;
}

}  // namespace
