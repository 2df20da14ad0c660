// The parts in a circuit simulator: `quorvel --calc FU FO R --spice` run as it is in ngspice,
// and the response of both filters measured there. The exact parts must make the band asked
// for; both filters must do what the text output says.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/bytes.h"

namespace {

namespace fs = std::filesystem;

// An AC analysis as ngspice writes it to an ASCII raw file: per point the frequency and one
// complex value per node.
struct Analysis {
    std::vector<double> frequency;
    std::map<std::string, std::vector<std::complex<double>>> voltage;  // by node name
};

// A number as ngspice writes it. Not std::stod: that throws on a value too small for a normal
// double (strtod's ERANGE), and noise around zero comes out that small now and then.
double raw_number(const std::string& text) {
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') throw std::runtime_error("not a number: \"" + text + "\"");
    return x;
}

Analysis read_raw_file(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    int variables = 0, points = 0;
    std::vector<std::string> names;
    while (std::getline(in, line)) {
        if (line.rfind("No. Variables:", 0) == 0) variables = std::stoi(line.substr(14));
        if (line.rfind("No. Points:", 0) == 0) points = std::stoi(line.substr(11));
        if (line == "Variables:") {
            for (int i = 0; i < variables && std::getline(in, line); ++i) {
                std::istringstream fields(line);
                std::string index, name;
                fields >> index >> name;
                names.push_back(name);
            }
        }
        if (line == "Values:") break;
    }
    Analysis a;
    std::vector<std::vector<std::complex<double>>> columns(names.size());
    for (int p = 0; p < points; ++p) {
        for (std::size_t v = 0; v < names.size(); ++v) {
            std::string word;
            if (v == 0) in >> word;  // the point's number
            in >> word;
            const std::size_t comma = word.find(',');
            if (!in || comma == std::string::npos)
                throw std::runtime_error("raw file " + file.string() + ": point " + std::to_string(p) + " of " +
                                         std::to_string(points) + " reads \"" + word + "\"");
            columns[v].emplace_back(raw_number(word.substr(0, comma)), raw_number(word.substr(comma + 1)));
        }
    }
    if (!in || names.empty() || names[0] != "frequency") throw std::runtime_error("not an AC raw file: " + file.string());
    for (const auto& f : columns[0]) a.frequency.push_back(f.real());
    for (std::size_t v = 1; v < names.size(); ++v) a.voltage[names[v]] = columns[v];
    return a;
}

struct Measured {
    double peak_hz = 0, peak_gain = 0, lower = 0, upper = 0;
};

// The peak, refined by a parabola through the three points around it on a logarithmic
// frequency scale, and the two frequencies where the gain crosses the peak's 1/√2, found
// between the points around each crossing (linearly in log frequency).
Measured measure(const Analysis& a, const std::vector<std::complex<double>>& v) {
    const std::size_t n = v.size();
    std::size_t top = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (std::abs(v[i]) > std::abs(v[top])) top = i;
    if (top == 0 || top + 1 >= n) throw std::runtime_error("the peak lies at the end of the sweep");
    Measured m;
    const double x0 = std::log(a.frequency[top - 1]), x1 = std::log(a.frequency[top]), x2 = std::log(a.frequency[top + 1]);
    const double y0 = std::abs(v[top - 1]), y1 = std::abs(v[top]), y2 = std::abs(v[top + 1]);
    const double h = (x2 - x0) / 2;  // the points are evenly spaced in log frequency
    const double shift = h * (y0 - y2) / (2 * (y0 - 2 * y1 + y2));
    m.peak_hz = std::exp(x1 + shift);
    m.peak_gain = y1 - (y0 - y2) * shift / (4 * h);
    const double level = m.peak_gain / std::sqrt(2.0);
    auto crossing = [&](std::size_t i) {  // between points i and i + 1
        const double g0 = std::abs(v[i]), g1 = std::abs(v[i + 1]);
        const double t = (level - g0) / (g1 - g0);
        return std::exp(std::log(a.frequency[i]) + t * (std::log(a.frequency[i + 1]) - std::log(a.frequency[i])));
    };
    std::size_t i = top;
    while (i > 0 && std::abs(v[i]) > level) --i;
    if (std::abs(v[i]) > level) throw std::runtime_error("the sweep does not reach the lower -3 dB edge");
    m.lower = crossing(i);
    i = top;
    while (i + 1 < n && std::abs(v[i]) > level) ++i;
    if (std::abs(v[i]) > level) throw std::runtime_error("the sweep does not reach the upper -3 dB edge");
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

// The "-3 dB:" and "Verstärkung:" rows in the order they come: the exact parts, then the
// standard ones.
std::vector<Told> told_by(const std::string& text) {
    std::vector<Told> told;
    for (const std::string& line : support::lines_of(text)) {
        std::istringstream words(line);
        std::string label, a, au, bis, b, bu;
        words >> label;
        if (label == "-3") {
            if (!(words >> label >> a >> au >> bis >> b >> bu)) throw std::runtime_error("no band in \"" + line + "\"");
            told.push_back({frequency_in_hz(a, au), frequency_in_hz(b, bu), 0});
        } else if (label == "Verst\u00E4rkung:" && !told.empty()) {
            if (!(words >> a)) throw std::runtime_error("no gain in \"" + line + "\"");
            told.back().gain = std::stod(a);
        }
    }
    return told;
}

struct Design {
    const char *fu, *fo, *r;
    double f, b;  // the centre frequency (F) and bandwidth (B) the program shows, in Hz
};

void PrintTo(const Design& d, std::ostream* os) { *os << d.fu << " " << d.fo << " " << d.r; }

// Across the key range. Narrower bands are left out: a centre gain 2·Q² above about 1e4 is more
// than an amplifier of open-loop gain 1e6 holds to 0.5 %, so the simulation would measure the
// amplifier, not the parts.
const Design designs[] = {
    {"8800", "10000", "15000", 9400, 1200},        // the defaults, Q 7.8
    {"1000", "2000", "1500", 1500, 1000},          // Q 1.5
    {"480000", "500000", "10000", 490000, 20000},  // narrow near the top, Q 24.5
    {"300", "3400", "10000", 1850, 3100},          // wide, Q 0.6
    {"10", "30", "10", 20, 20},                    // the bottom of every range, Q 1
    {"20000", "21000", "1000000", 20500, 1000},    // the highest R, Q 20.5
};

class Simulated : public testing::TestWithParam<Design> {
protected:
    support::ProcessResult quorvel(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {QUORVEL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return support::run_process(argv, {});
    }
    support::TempDir dir_{"quorvel-spice"};
};

TEST_P(Simulated, TheExactPartsMakeTheBandAskedForAndBothFiltersDoWhatTheTextSays) {
    const std::optional<std::string> ngspice = support::program_on_path("ngspice");
    if (!ngspice) GTEST_SKIP() << "ngspice is not installed (Debian: apt-get install ngspice)";
    const Design& d = GetParam();

    const support::ProcessResult text = quorvel({"--calc", d.fu, d.fo, d.r});
    ASSERT_EQ(text.exit_code(), 0) << text.err;
    const std::vector<Told> told = told_by(text.out);
    ASSERT_EQ(told.size(), 2u) << text.out;
    for (const Told& t : told) ASSERT_LE(t.gain, 1e4) << "too narrow to simulate with this amplifier\n"
                                                      << text.out;

    const support::ProcessResult deck = quorvel({"--calc", d.fu, d.fo, d.r, "--spice"});
    ASSERT_EQ(deck.exit_code(), 0) << deck.err;
    support::write_file(dir_ / "filter.cir", deck.out);
    support::ProcessOptions o;
    o.cwd = dir_.path().string();
    o.env = support::environment_without({"SPICE_ASCIIRAWFILE"});
    o.env.push_back("SPICE_ASCIIRAWFILE=1");
    o.timeout = std::chrono::seconds(60);
    const support::ProcessResult run = support::run_process({*ngspice, "-b", "-r", "filter.raw", "filter.cir"}, o);
    ASSERT_EQ(run.exit_code(), 0) << run.out << run.err << "\n"
                                  << deck.out;
    const Analysis a = read_raw_file(dir_ / "filter.raw");
    ASSERT_EQ(a.voltage.count("v(out)"), 1u);
    ASSERT_EQ(a.voltage.count("v(out_norm)"), 1u);

    const Measured exact = measure(a, a.voltage.at("v(out)"));
    const Measured norm = measure(a, a.voltage.at("v(out_norm)"));
    const std::string where = std::string(d.fu) + " " + d.fo + " " + d.r;
    // The exact parts: the bandwidth B, the peak at F.
    EXPECT_NEAR(exact.upper - exact.lower, d.b, d.b * 0.005) << where;
    EXPECT_NEAR(exact.peak_hz, d.f, d.f * 0.001) << where;
    // Both filters as the text describes them.
    const std::pair<const Measured*, const Told*> filters[] = {{&exact, &told[0]}, {&norm, &told[1]}};
    for (const auto& [m, t] : filters) {
        const char* which = m == &exact ? "exact parts" : "standard parts";
        EXPECT_NEAR(m->lower, t->lower, t->lower * 0.005) << where << ", " << which;
        EXPECT_NEAR(m->upper, t->upper, t->upper * 0.005) << where << ", " << which;
        EXPECT_NEAR(m->peak_gain, t->gain, t->gain * 0.005) << where << ", " << which;
    }
}

INSTANTIATE_TEST_SUITE_P(AcrossTheKeyRange, Simulated, testing::ValuesIn(designs),
                         [](const testing::TestParamInfo<Design>& info) {
                             return std::string(info.param.fu) + "_" + info.param.fo + "_" + info.param.r;
                         });

}  // namespace
