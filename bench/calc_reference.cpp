// The yardstick for `quorvel --calc - --format csv`: the same calculation and the same CSV,
// done the plain way, with the hardware's long double and printf, as a small program would do
// it. Not the program's figures (printf's %.3Lf rounds differently, long double is the x87's
// type only on x86, %.17g is no shortest form): only its work, for timing beside it. The
// standard set is chosen by the program's own search, and the amplifier's needs, the
// tolerances and the warnings come from the program's own analysis: those work in doubles, so
// that work is the same on both sides. `calc_reference --monte-carlo` runs the Monte Carlo too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/calc/analysis.h"
#include "app/calc/standard_set.h"
#include "app/calc/value_argument.h"

namespace {

// Only twelve decimals, but the value cancels: C is divided by 2 * pi in main and band divides by
// 2 * pi again, so the centre comes back as F as long as both use this constant.
constexpr double pi = 3.141592653589;
constexpr int e12[] = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};

bool blank(char c) { return c == ' ' || c == '\t'; }

// A value as typed: a decimal with '.' or ',', then k, K or M and the unit, if any.
bool read_value(const char* word, std::size_t n, bool frequency, long double& v) {
    // The word points into the input line and has no terminator, and the line must keep its comma
    // because field prints it as typed, so the work is done on a copy. Words of 256 characters or
    // more are refused.
    char text[256];
    if (n == 0 || n >= sizeof text) return false;
    std::memcpy(text, word, n);
    text[n] = '\0';
    for (char* c = text; *c; ++c)
        if (*c == ',') *c = '.';
    char* end = nullptr;
    v = std::strtold(text, &end);
    if (end == text) return false;
    // One multiplier at most, directly after the number: "2,2kOhm" becomes 2.2, then 2200, and
    // leaves "Ohm" for the unit check. "4k7" leaves "7" and is refused, and so is a small m.
    if (*end == 'k' || *end == 'K') {
        v *= 1000.0L;
        ++end;
    } else if (*end == 'M') {
        v *= 1000000.0L;
        ++end;
    }
    if (*end && std::strcmp(end, frequency ? "Hz" : "Ohm") != 0) return false;
    // Both bounds are inclusive. strtold also takes "nan" and "inf"; a NaN fails the comparisons
    // and infinity the upper bound, so neither gets through.
    return v >= 10 && v <= (frequency ? 500000.0L : 1000000.0L);
}

// Four significant digits without an exponent. The exponent is read from the text after rounding,
// so a carry is counted: 999.96 prints as 1.000e+03 and gives "1000", while 15.9155 has exponent
// 1, hence two decimals, and gives "15.92".
std::string four_digits(double x) {
    if (x == 0 || !std::isfinite(x)) return x == 0 ? "0" : "?";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3e", x);
    double rounded = std::strtod(buf, nullptr);
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    std::snprintf(buf, sizeof buf, "%.*f", exponent < 3 ? 3 - exponent : 0, rounded);
    return buf;
}

// The unit follows the rounded text, not hz itself: 999.96 rounds to "1000" and is therefore shown
// as "1.000 kHz", never as "1000 Hz".
std::string frequency(double hz) {
    std::string in_hz = four_digits(hz);
    return std::strtod(in_hz.c_str(), nullptr) < 1000 ? in_hz + " Hz" : four_digits(hz / 1000) + " kHz";
}

std::string deviation(double d) {
    char buf[32];
    double rounded = std::round(d * 100.0) / 100.0;
    // Turns a negative zero into a positive one: -0.001 rounds to -0.0, which would otherwise
    // print as "-0.00 %".
    if (rounded == 0) rounded = 0;
    std::snprintf(buf, sizeof buf, "%+.2f %%", rounded);
    return buf;
}

// %g drops trailing zeros and, with its six digits, the tiny error of the scaling: 4.7e-9 becomes
// "4.7 nF".
std::string capacitance(double farads) {
    char buf[64];
    if (farads < 1e-9) std::snprintf(buf, sizeof buf, "%g pF", farads * 1e12);
    else if (farads < 1e-6) std::snprintf(buf, sizeof buf, "%g nF", farads * 1e9);
    else std::snprintf(buf, sizeof buf, "%g \u00B5F", farads * 1e6);
    return buf;
}

std::string resistance(double ohms) {
    char buf[64];
    if (ohms < 1e3) std::snprintf(buf, sizeof buf, "%g \u03A9 (E96)", ohms);
    else if (ohms < 1e6) std::snprintf(buf, sizeof buf, "%g k\u03A9 (E96)", ohms / 1e3);
    else std::snprintf(buf, sizeof buf, "%g M\u03A9 (E96)", ohms / 1e6);
    return buf;
}

// Edges in hertz, the gain as a plain ratio and again in decibels.
struct Band {
    double lower, upper, gain, db;
};

// Works back from the parts to the filter's figures, for the calculated set and the standard set
// alike; f0 and q are handed out by reference. The lower edge is f0 * f0 / upper, which equals f0
// * (root - h) without subtracting two nearly equal numbers at low Q. With c1 == c2, q is 0.5 and
// h is 1, so the edges are 0.414 and 2.414 times f0 and the gain is 0.5.
Band band(double r, double c1, double c2, double& f0, double& q) {
    f0 = 1.0 / (2.0 * pi * r * std::sqrt(c1 * c2));
    q = std::sqrt(c2 / c1) / 2.0;
    const double h = 1.0 / (2.0 * q), root = std::sqrt(1.0 + h * h);
    const double upper = f0 * (root + h);
    return {f0 * f0 / upper, upper, 2 * q * q, 20 * std::log10(2 * q * q)};
}

// Quotes a field only when it needs it and doubles quotes inside. A value typed with a decimal
// comma, such as 2,2k, is the case that matters: bare, it would shift the columns after it.
void field(const char* s, std::size_t n) {
    if (std::strpbrk(std::string(s, n).c_str(), ",\"\r\n")) {
        std::putchar('"');
        for (std::size_t i = 0; i < n; ++i) {
            if (s[i] == '"') std::putchar('"');
            std::putchar(s[i]);
        }
        std::putchar('"');
    } else {
        std::fwrite(s, 1, n, stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool monte_carlo = argc > 1 && std::strcmp(argv[1], "--monte-carlo") == 0;
    // The order must match the printf calls below column by column: calc_bench skips this header
    // and pairs the fields with the other program's by position.
    std::fputs(
        "line,fu,fo,r,fu_hz,fo_hz,r_ohm,centre_khz,centre_hz,bandwidth_khz,bandwidth_hz,q,q_value,"
        "c1_nf,c1_pf,c1_farad,c2_nf,c2_pf,c2_farad,edge_lower,edge_lower_hz,edge_upper,"
        "edge_upper_hz,gain,gain_value,gain_db,gain_db_value,series,part_c1,part_c1_farad,"
        "part_c1_deviation,part_c1_deviation_pct,part_c2,part_c2_farad,part_c2_deviation,"
        "part_c2_deviation_pct,part_centre,part_centre_hz,part_centre_deviation,"
        "part_centre_deviation_pct,part_q,part_q_value,part_q_deviation,part_q_deviation_pct,"
        "part_edge_lower,part_edge_lower_hz,part_edge_upper,part_edge_upper_hz,part_gain,"
        "part_gain_value,part_gain_db,part_gain_db_value,part_r,part_r_ohm,part_r_deviation,"
        "part_r_deviation_pct,part_r_series,gbw_needed_hz,part_gbw_needed_hz,input_impedance_ohm,"
        "part_input_impedance_ohm,swing_v,max_input_v,part_max_input_v,c_tolerance_pct,r_tolerance_pct,"
        "within_pct,tol_edge_lower_min_hz,tol_edge_lower_max_hz,tol_edge_upper_min_hz,tol_edge_upper_max_hz,"
        "tol_edge_lower_p05_hz,tol_edge_lower_p50_hz,tol_edge_lower_p95_hz,tol_edge_upper_p05_hz,"
        "tol_edge_upper_p50_hz,tol_edge_upper_p95_hz,tol_yield_pct,warnings\n",
        stdout);
    calc::Analyser analyser;
    char* line = nullptr;
    std::size_t capacity = 0;
    long long number = 0;
    int status = 0;
    for (ssize_t got; (got = getline(&line, &capacity, stdin)) >= 0;) {
        // Counted before blank lines and comments are skipped, so the line column gives the
        // position in the input.
        ++number;
        std::size_t n = static_cast<std::size_t>(got);
        // The line feed goes first, then a carriage return before it, so CR LF input and a last
        // line without a line end both work.
        if (n && line[n - 1] == '\n') --n;
        if (n && line[n - 1] == '\r') --n;
        const char* word[4];
        std::size_t size[4], words = 0;
        for (std::size_t i = 0; i < n;) {
            while (i < n && blank(line[i])) ++i;
            if (i == n) break;
            std::size_t start = i;
            while (i < n && !blank(line[i])) ++i;
            // Only four words are stored but all are counted, so a longer line cannot overrun the
            // arrays and still fails the test for exactly three. The pointers lead into line and
            // hold until the next getline.
            if (words < 4) {
                word[words] = line + start;
                size[words] = i - start;
            }
            ++words;
        }
        if (words == 0 || word[0][0] == '#') continue;
        long double v[3];
        if (words != 3 || !read_value(word[0], size[0], true, v[0]) || !read_value(word[1], size[1], true, v[1]) ||
            !read_value(word[2], size[2], false, v[2])) {
            std::fprintf(stderr, "reference: line %lld is wrong\n", number);
            // A bad line gives no row and the loop goes on, but the exit status stays 2, which
            // calc_bench takes as a failed run.
            status = 2;
            continue;
        }
        const long double fu = v[0], fo = v[1], r = v[2];
        // The bandwidth is cut to whole hertz, and its sign is dropped since the cut-offs may come
        // in either order. Less than one hertz apart gives 0, which is raised to 1 so that Q stays
        // finite; b itself keeps the 0 for bandwidth_forced.
        long long b = static_cast<long long>(fo - fu);
        long double B = static_cast<long double>(b < 0 ? -b : b);
        if (B == 0) B = 1;
        const long double F = std::sqrt(fu * fo), Q = F / B;
        long double C = 1 / ((2 * static_cast<long double>(pi) * F) * r);
        // From here C is in microfarads, and C1 and C2 in nanofarads. For 1000 and 4000 Hz with
        // 10000 ohms, F is 2000, B 3000 and Q 0.667; C is 0.007958, C1 5.968 and C2 10.610.
        C = C * 1000000;
        const long double C1 = C / (2 * Q) * 1000, C2 = (2 * C) * Q * 1000;
        const double c1 = static_cast<double>(C1) * 1e-9, c2 = static_cast<double>(C2) * 1e-9;
        double f0, q0;
        // Only the edges and gain are used from this; in the example above they come back as 1000
        // and 4000 Hz. The edges become the target of the search for standard parts.
        const Band exact = band(static_cast<double>(r), c1, c2, f0, q0);
        calc::SetRequest request;
        request.target = {exact.lower, exact.upper};
        request.c1_farads = c1;
        request.c2_farads = c2;
        request.r_asked = extended::Real::from_double(static_cast<double>(r));
        request.resistors = calc::Series::E96;
        const calc::StandardSet set = calc::choose_standard_set(request);
        const double p1 = set.c1.value(), p2 = set.c2.value(), pr = set.r_ohms;
        double pf, pq;
        const Band parts = band(pr, p1, p2, pf, pq);
        const double dev_r = (pr / static_cast<double>(r) - 1) * 100;
        const double dev_c1 = (p1 / c1 - 1) * 100, dev_c2 = (p2 / c2 - 1) * 100;
        // Measured against F and Q from the typed cut-offs, not against f0 and q0.
        const double dev_f = (pf / static_cast<double>(F) - 1) * 100, dev_q = (pq / static_cast<double>(Q) - 1) * 100;

        std::printf("%lld,", number);
        for (int i = 0; i < 3; ++i) {
            field(word[i], size[i]);
            std::putchar(',');
        }
        // The %.3Lf arguments must stay long double and the %.17g ones need their cast to double,
        // as printf cannot convert a mismatch. Seventeen digits let calc_bench read back the same
        // double.
        std::printf("%.17g,%.17g,%.17g,%.3Lf,%.17g,%.3Lf,%.17g,%.3Lf,%.17g,%.3Lf,%.3Lf,%.17g,%.3Lf,%.3Lf,%.17g,",
                    static_cast<double>(fu), static_cast<double>(fo), static_cast<double>(r), F / 1000,
                    static_cast<double>(F), B / 1000, static_cast<double>(B), Q, static_cast<double>(Q), C1,
                    C1 * 1000, c1, C2, C2 * 1000, c2);
        std::printf("%s,%.17g,%s,%.17g,%s,%.17g,%s,%.17g,E12,", frequency(exact.lower).c_str(), exact.lower,
                    frequency(exact.upper).c_str(), exact.upper, four_digits(exact.gain).c_str(), exact.gain,
                    four_digits(exact.db).c_str(), exact.db);
        std::printf("%s,%.17g,%s,%.17g,%s,%.17g,%s,%.17g,%s,%.17g,%s,%.17g,%s,%.17g,%s,%.17g,",
                    capacitance(p1).c_str(), p1, deviation(dev_c1).c_str(), dev_c1, capacitance(p2).c_str(),
                    p2, deviation(dev_c2).c_str(), dev_c2, frequency(pf).c_str(), pf, deviation(dev_f).c_str(),
                    dev_f, four_digits(pq).c_str(), pq, deviation(dev_q).c_str(), dev_q);
        std::printf("%s,%.17g,%s,%.17g,%s,%.17g,%s,%.17g,", frequency(parts.lower).c_str(), parts.lower,
                    frequency(parts.upper).c_str(), parts.upper, four_digits(parts.gain).c_str(), parts.gain,
                    four_digits(parts.db).c_str(), parts.db);
        std::printf("%s,%.17g,%s,%.17g,E96,", resistance(pr).c_str(), pr, deviation(dev_r).c_str(), dev_r);

        calc::AnalysisRequest q;
        q.exact = calc::equal_resistor_parts(static_cast<double>(r), c1, c2);
        q.standard = calc::equal_resistor_parts(pr, p1, p2);
        // Sorted here, because fu may be the higher one.
        q.asked = {static_cast<double>(std::min(fu, fo)), static_cast<double>(std::max(fu, fo))};
        q.bandwidth_forced = b == 0;
        // The same 10 and 1 stand as literals in the tolerance columns printed below; change both
        // together.
        q.tolerances = {10, 1};
        if (monte_carlo) {
            extended::Real values[3];
            std::string ignored;
            for (int i = 0; i < 3; ++i) {
                // The seed is the design's own: its values as the program reads them.
                values[i] = *calc::parse_value(std::string_view(word[i], size[i]),
                                               i < 2 ? calc::Quantity::frequency : calc::Quantity::resistance, ignored);
            }
            q.monte_carlo_seed = calc::design_seed(values[0], values[1], values[2]);
        }
        const calc::Analysis a = analyser.analyse(q);
        // A missing value leaves its field empty but still writes the comma, so later columns keep
        // their place.
        auto optional = [](const std::optional<double>& x) {
            if (x) std::printf("%.17g", *x);
            std::putchar(',');
        };
        optional(a.exact.gbw_hz);
        optional(a.standard.gbw_hz);
        std::printf("%.17g,%.17g,10,%.17g,%.17g,10,1,2,%.17g,%.17g,%.17g,%.17g,", a.exact.input_impedance_ohm,
                    a.standard.input_impedance_ohm, a.exact.max_input_v, a.standard.max_input_v, a.worst.lower_min,
                    a.worst.lower_max, a.worst.upper_min, a.worst.upper_max);
        if (a.monte_carlo) {
            const calc::MonteCarloFigures& m = *a.monte_carlo;
            std::printf("%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,", m.lower.p05, m.lower.p50, m.lower.p95, m.upper.p05,
                        m.upper.p50, m.upper.p95, m.yield_pct);
        } else {
            // Seven commas for the seven tol_ percentile and yield columns.
            std::fputs(",,,,,,,", stdout);
        }
        // Joined with semicolons to stay one CSV field; without warnings the last field is empty.
        std::string codes;
        for (calc::Warning w : a.warnings) codes += (codes.empty() ? "" : ";") + std::string(calc::warning_code(w));
        std::printf("%s\n", codes.c_str());
    }
    std::free(line);
    return status;
}
