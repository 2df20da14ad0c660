// The parts in a circuit simulator: `quorvel --calc FU FO R --spice` run as it is, as a user
// runs it, in ngspice (`ngspice -b`) and in gnucap (`gnucap -b`), and the table of the response
// each prints read back. The exact parts must make the band asked for; both filters must do
// what the text output says, with the parts the text names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using support::lines_of;

// The response as a simulator prints it: per point the frequency and the gain of each output
// in dB, by the column's name ("vdb(out)").
struct Table {
    std::vector<double> frequency;
    std::map<std::string, std::vector<double>> db;
};

// A number as ngspice prints it ("1.001229e+02"), or as gnucap does, with a scale letter
// after it ("1.0009K", "1.Meg", "-12.5m"). Not std::stod: that throws on a value too small for
// a normal double (strtod's ERANGE), which noise around zero can be.
double table_number(const std::string& text) {
    static const std::map<std::string, double> scale = {{"", 1}, {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3}, {"K", 1e3}, {"Meg", 1e6}, {"G", 1e9}, {"T", 1e12}};
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    const auto s = scale.find(end);
    if (text.empty() || end == text.c_str() || s == scale.end())
        throw std::runtime_error("not a number: \"" + text + "\"");
    return x * s->second;
}

// The table below the heading line whose first word is `first_column` (ngspice's "Index",
// gnucap's "#Freq"): the heading names the columns, the frequency in column `frequency_column`;
// then come rows of as many numbers, up to the first line that is not one. The gains are the
// columns named "vdb(...)".
Table read_table(const std::string& output, const std::string& first_column, std::size_t frequency_column) {
    const std::vector<std::string> lines = lines_of(output);
    std::size_t i = 0;
    std::vector<std::string> names;
    for (; i < lines.size() && names.empty(); ++i) {
        std::istringstream words(lines[i]);
        std::string word;
        if (!(words >> word) || word != first_column) continue;
        for (names.push_back(word); words >> word;) names.push_back(word);
    }
    if (names.size() <= frequency_column) throw std::runtime_error("no table headed " + first_column + " in\n" + output);
    if (i < lines.size() && lines[i].rfind("---", 0) == 0) ++i;  // ngspice underlines the heading
    Table t;
    for (; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::vector<std::string> row;
        for (std::string word; words >> word;) row.push_back(word);
        if (row.size() != names.size()) break;
        const double f = table_number(row[frequency_column]);
        if (!t.frequency.empty() && !(f > t.frequency.back()))
            throw std::runtime_error("the frequencies do not rise at \"" + lines[i] + "\"");
        t.frequency.push_back(f);
        for (std::size_t c = 0; c < names.size(); ++c)
            if (names[c].rfind("vdb(", 0) == 0) t.db[names[c]].push_back(table_number(row[c]));
    }
    return t;
}

struct Measured {
    double peak_gain = 0, lower = 0, upper = 0;
};

// The peak, refined by a parabola through the three points around it on a logarithmic
// frequency scale, and the two frequencies where the gain crosses the peak's 1/√2, found
// between the points around each crossing (linearly in log frequency).
Measured measure(const std::vector<double>& frequency, const std::vector<double>& db) {
    std::vector<double> v;
    for (double g : db) v.push_back(std::pow(10.0, g / 20));
    const std::size_t n = v.size();
    if (n != frequency.size()) throw std::runtime_error("a column shorter than the sweep");
    std::size_t top = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (v[i] > v[top]) top = i;
    if (top == 0 || top + 1 >= n) throw std::runtime_error("the peak lies at the end of the sweep");
    Measured m;
    const double x0 = std::log(frequency[top - 1]), x2 = std::log(frequency[top + 1]);
    const double y0 = v[top - 1], y1 = v[top], y2 = v[top + 1];
    const double h = (x2 - x0) / 2;  // the points are evenly spaced in log frequency
    const double shift = h * (y0 - y2) / (2 * (y0 - 2 * y1 + y2));
    m.peak_gain = y1 - (y0 - y2) * shift / (4 * h);
    const double level = m.peak_gain / std::sqrt(2.0);
    auto crossing = [&](std::size_t i) {  // between points i and i + 1
        const double t = (level - v[i]) / (v[i + 1] - v[i]);
        return std::exp(std::log(frequency[i]) + t * (std::log(frequency[i + 1]) - std::log(frequency[i])));
    };
    std::size_t i = top;
    while (i > 0 && v[i] > level) --i;
    if (v[i] > level) throw std::runtime_error("the sweep does not reach the lower -3 dB edge");
    m.lower = crossing(i);
    i = top;
    while (i + 1 < n && v[i] > level) ++i;
    if (v[i] > level) throw std::runtime_error("the sweep does not reach the upper -3 dB edge");
    m.upper = crossing(i - 1);
    return m;
}

// What the text output says a filter does: its -3 dB edges and its gain at the centre.
struct Told {
    double lower = 0, upper = 0, gain = 0;
};

double frequency_in_hz(const std::string& number, const std::string& unit) {
    return std::stod(number) * (unit == "kHz" ? 1000 : 1);
}

// A part's value as the text writes it, "68 pF", "4.7 nF", "1590 µF", "22.6 kΩ", in farads or
// ohms.
double part_value(const std::string& number, const std::string& unit) {
    static const std::map<std::string, double> prefix = {{"p", 1e-12}, {"n", 1e-9}, {"\u00B5", 1e-6}, {"m", 1e-3}, {"", 1}, {"k", 1e3}, {"M", 1e6}};
    for (const std::string base : {"F", "\u03A9", "Ohm"}) {
        if (unit.size() < base.size() || unit.compare(unit.size() - base.size(), base.size(), base) != 0) continue;
        const auto p = prefix.find(unit.substr(0, unit.size() - base.size()));
        if (p != prefix.end()) return std::stod(number) * p->second;
    }
    throw std::runtime_error("not a part's value: \"" + number + " " + unit + "\"");
}

// The text output read back: the "-3 dB:" and "Verstärkung:" rows in the order they come (the
// exact parts, then the standard ones), and the parts of the standard parts' block: "C1" and
// "C2", and "R" if it shows a resistor (a row labelled "R:", "R1, R2:" or the like).
struct Text {
    std::vector<Told> told;
    std::map<std::string, double> standard;
};

Text read_text(const std::string& text) {
    Text t;
    bool in_standard = false;
    for (const std::string& line : lines_of(text)) {
        std::istringstream words(line);
        std::string label, a, au, bis, b, bu;
        words >> label;
        if (label == "Normwerte") in_standard = true;
        if (label == "-3") {
            if (!(words >> label >> a >> au >> bis >> b >> bu)) throw std::runtime_error("no band in \"" + line + "\"");
            t.told.push_back({frequency_in_hz(a, au), frequency_in_hz(b, bu), 0});
        } else if (label == "Verst\u00E4rkung:" && !t.told.empty()) {
            if (!(words >> a)) throw std::runtime_error("no gain in \"" + line + "\"");
            t.told.back().gain = std::stod(a);
        } else if (in_standard && (label == "C1:" || label == "C2:" || label[0] == 'R')) {
            while (label.back() != ':' && words >> label) {
            }
            if (!(words >> a >> au)) throw std::runtime_error("no value in \"" + line + "\"");
            t.standard[label[0] == 'R' ? "R" : label.substr(0, 2)] = part_value(a, au);
        }
    }
    return t;
}

// The values of the deck's elements by name ("C3" -> 68e-12): the last word of each line that
// starts with R or C.
std::map<std::string, double> deck_parts(const std::string& deck) {
    std::map<std::string, double> parts;
    for (const std::string& line : lines_of(deck)) {
        if (line.empty() || (line[0] != 'R' && line[0] != 'C')) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() != 4) throw std::runtime_error("not a two-terminal part: \"" + line + "\"");
        parts[w[0]] = std::stod(w[3]);
    }
    return parts;
}

// The circuit simulators, each run on the deck as a user runs it in batch mode, with the table
// it prints read back.
enum class Simulator { ngspice,
                       gnucap };

const char* name_of(Simulator s) { return s == Simulator::ngspice ? "ngspice" : "gnucap"; }

struct Design {
    const char *fu, *fo, *r;
};

void PrintTo(Simulator s, std::ostream* os) { *os << name_of(s); }
void PrintTo(const Design& d, std::ostream* os) { *os << d.fu << " " << d.fo << " " << d.r; }

// Across the key range, from wide bands to narrow ones. Narrower bands are left out: a centre
// gain 2·Q² above about 1e4 is more than an amplifier of open-loop gain 1e6 holds to 1 %, so
// the simulation would measure the amplifier, not the parts.
const Design designs[] = {
    {"8800", "10000", "15000"},     // the defaults, Q 7.8
    {"1000", "2000", "1500"},       // Q 1.4
    {"300", "3400", "10000"},       // the telephone band, wide, Q 0.33
    {"10", "30", "10"},             // the bottom of every range, Q 0.87
    {"20", "20000", "10000"},       // the whole audio band, Q 0.032, the centre gain -54 dB
    {"480000", "500000", "10000"},  // narrow near the top, Q 24.5
    {"20000", "21000", "1000000"},  // the highest R, Q 20.5
    {"9900", "10100", "10000"},     // Q 50
    {"6450", "6550", "4700"},       // Q 65, the centre gain 8450: the narrowest band simulated
};

using Case = std::tuple<Simulator, Design>;

class Simulated : public testing::TestWithParam<Case> {
protected:
    support::ProcessResult quorvel(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {QUORVEL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return support::run_process(argv, {});
    }

    // The simulator's printed output for the deck; it runs in a directory and a home of its
    // own, so that no start-up file of the user's (.spiceinit) takes part.
    std::string simulate(Simulator s, const std::string& deck) {
        support::write_file(dir_ / "bt.cir", deck);
        support::ProcessOptions o;
        o.cwd = dir_.path().string();
        o.env = support::environment_without({"HOME", "XDG_CONFIG_HOME", "SPICE_ASCIIRAWFILE"});
        o.env.push_back("HOME=" + dir_.path().string());
        o.timeout = std::chrono::seconds(60);
        const support::ProcessResult run = support::run_process({name_of(s), "-b", "bt.cir"}, o);
        EXPECT_EQ(run.exit_code(), 0) << run.out << run.err;
        // gnucap goes on past a line it cannot read, marking it with "^ ?".
        EXPECT_EQ(run.out.find("^ ?"), std::string::npos) << run.out;
        return run.out;
    }

    support::TempDir dir_{"quorvel-spice"};
};

// One deck, one table: both simulators step through the same frequencies (to the five digits
// gnucap prints) and find the same gains there.
TEST_F(Simulated, NgspiceAndGnucapPrintTheSameTable) {
    for (const char* program : {"ngspice", "gnucap"})
        if (!support::program_on_path(program))
            GTEST_SKIP() << program << " is not installed (Debian: apt-get install " << program << ")";
    const support::ProcessResult deck = quorvel({"--calc", "8.8k", "10k", "15k", "--spice"});
    ASSERT_EQ(deck.exit_code(), 0) << deck.err;
    const Table ngspice = read_table(simulate(Simulator::ngspice, deck.out), "Index", 1);
    const Table gnucap = read_table(simulate(Simulator::gnucap, deck.out), "#Freq", 0);
    ASSERT_EQ(ngspice.frequency.size(), gnucap.frequency.size());
    ASSERT_GT(ngspice.frequency.size(), 1000u);
    for (std::size_t i = 0; i < ngspice.frequency.size(); ++i) {
        ASSERT_NEAR(gnucap.frequency[i], ngspice.frequency[i], ngspice.frequency[i] * 1e-4) << "row " << i;
        for (const char* column : {"vdb(out)", "vdb(out_norm)"})
            ASSERT_NEAR(gnucap.db.at(column)[i], ngspice.db.at(column)[i], 0.002) << "row " << i << ", " << column;
    }
}

TEST_P(Simulated, TheExactPartsMakeTheBandAskedForAndBothFiltersDoWhatTheTextSays) {
    const auto& [simulator, d] = GetParam();
    if (!support::program_on_path(name_of(simulator)))
        GTEST_SKIP() << name_of(simulator) << " is not installed (Debian: apt-get install " << name_of(simulator)
                     << ")";

    const support::ProcessResult text = quorvel({"--calc", d.fu, d.fo, d.r});
    ASSERT_EQ(text.exit_code(), 0) << text.err;
    const Text told = read_text(text.out);
    ASSERT_EQ(told.told.size(), 2u) << text.out;
    for (const Told& t : told.told)
        ASSERT_LE(t.gain, 1e4) << "too narrow to simulate with this amplifier\n"
                               << text.out;

    const support::ProcessResult deck = quorvel({"--calc", d.fu, d.fo, d.r, "--spice"});
    ASSERT_EQ(deck.exit_code(), 0) << deck.err;
    // The deck simulates the standard parts the text names: C3 and C4 are its C1 and C2, R3
    // and R4 one value, the R the text shows for the standard parts, or the R asked where it
    // shows none.
    const std::map<std::string, double> parts = deck_parts(deck.out);
    ASSERT_EQ(parts.count("C3") + parts.count("C4") + parts.count("R3") + parts.count("R4"), 4u) << deck.out;
    ASSERT_EQ(told.standard.count("C1") + told.standard.count("C2"), 2u) << text.out;
    const double r_standard = told.standard.count("R") ? told.standard.at("R") : std::stod(d.r);
    const std::pair<const char*, double> same[] = {
        {"C3", told.standard.at("C1")}, {"C4", told.standard.at("C2")}, {"R3", r_standard}, {"R4", r_standard}};
    for (const auto& [element, value] : same)
        EXPECT_NEAR(parts.at(element), value, value * 1e-9) << element << "\n"
                                                            << deck.out << text.out;

    const std::string printed = simulate(simulator, deck.out);
    const Table table = simulator == Simulator::ngspice ? read_table(printed, "Index", 1)
                                                        : read_table(printed, "#Freq", 0);
    ASSERT_EQ(table.db.count("vdb(out)") + table.db.count("vdb(out_norm)"), 2u) << printed;
    const Measured exact = measure(table.frequency, table.db.at("vdb(out)"));
    const Measured norm = measure(table.frequency, table.db.at("vdb(out_norm)"));
    const std::string where = std::string(name_of(simulator)) + ", " + d.fu + " " + d.fo + " " + d.r;
    std::cout << where << ": exact parts " << exact.lower << " to " << exact.upper << " Hz, gain " << exact.peak_gain
              << "; standard parts " << norm.lower << " to " << norm.upper << " Hz, gain " << norm.peak_gain
              << "\n";

    // The exact parts: the band asked for, its -3 dB edges on the cut-offs.
    const double fu = std::min(std::stod(d.fu), std::stod(d.fo)), fo = std::max(std::stod(d.fu), std::stod(d.fo));
    EXPECT_NEAR(exact.lower, fu, fu * 0.001) << where << ": the lower -3 dB edge of the exact parts";
    EXPECT_NEAR(exact.upper, fo, fo * 0.001) << where << ": the upper -3 dB edge of the exact parts";
    // Both filters as the text describes them; its four digits are within 0.05 %.
    const std::pair<const Measured*, const Told*> filters[] = {{&exact, &told.told[0]}, {&norm, &told.told[1]}};
    for (const auto& [m, t] : filters) {
        const char* which = m == &exact ? "exact parts" : "standard parts";
        EXPECT_NEAR(m->lower, t->lower, t->lower * 0.001) << where << ", " << which;
        EXPECT_NEAR(m->upper, t->upper, t->upper * 0.001) << where << ", " << which;
        // The amplifier's open-loop gain of 1e6 costs the peak 2·Q² / 1e6 of itself.
        EXPECT_NEAR(m->peak_gain, t->gain, t->gain * (0.001 + t->gain / 1e6)) << where << ", " << which;
    }
}

INSTANTIATE_TEST_SUITE_P(AcrossTheKeyRange, Simulated,
                         testing::Combine(testing::Values(Simulator::ngspice, Simulator::gnucap),
                                          testing::ValuesIn(designs)),
                         [](const testing::TestParamInfo<Case>& info) {
                             const Design& d = std::get<1>(info.param);
                             return std::string(name_of(std::get<0>(info.param))) + "_" + d.fu + "_" + d.fo + "_" + d.r;
                         });

}  // namespace
