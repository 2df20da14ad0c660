#include "calc_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/calc/analysis.h"
#include "app/calc/record_format.h"
#include "app/calc/response_plot.h"
#include "app/calc/spice_deck.h"
#include "app/calc/standard_parts.h"
#include "app/calc/value_argument.h"
#include "console/cp437.h"
#include "posix/eintr.h"
#include "filter/filter.h"
#include "plot_file.h"
#include "quorvel.h"
#include "app/calc/quoted.h"

namespace app {

namespace {

constexpr int failure_status = 1;

double farads(extended::Real nanofarads) { return nanofarads.to_double() * 1e-9; }

std::string usage_error(const std::string& message) {
    return usage_error_line(message) + "\n";
}

// One design as asked: the three values as typed, and the input line they stand on (0 for
// values given as arguments).
struct Asked {
    std::string_view typed[3];
    long long line = 0;
};

// The three values read, or nullopt with what is wrong (without the program's name).
std::optional<Parameters> read_values(const Asked& asked, std::string& message) {
    static const char* const names[] = {"FU", "FO", "R"};
    static const calc::Quantity quantities[] = {calc::Quantity::frequency, calc::Quantity::frequency,
                                                calc::Quantity::resistance};
    extended::Real values[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<extended::Real> v = calc::parse_argument(names[i], asked.typed[i], quantities[i], message);
        if (!v) return std::nullopt;
        values[i] = *v;
    }
    return Parameters{values[0], values[1], values[2]};
}

// How the designs are worked out, from the options.
struct DesignOptions {
    calc::PartsChoice choice;
    double swing_v = 10;
    calc::Tolerances tolerances;
    double within_pct = 2;
    bool monte_carlo = true;
};

DesignOptions design_options(const CommandLine& c, bool from_input) {
    DesignOptions o;
    // The parser let only known series through.
    o.choice.capacitors = calc::series_named(c.series).value_or(calc::default_capacitor_series);
    o.choice.resistors = c.keep_r ? std::nullopt
                                  : std::optional(calc::series_named(c.r_series).value_or(calc::default_resistor_series));
    o.swing_v = c.swing_v;
    o.tolerances = calc::usual_tolerances(o.choice);
    if (c.c_tolerance_pct) o.tolerances.c_pct = *c.c_tolerance_pct;
    if (c.r_tolerance_pct) o.tolerances.r_pct = *c.r_tolerance_pct;
    o.within_pct = c.within_pct;
    // A million designs of 10,000 builds each is minutes of work: for lines, only when asked.
    o.monte_carlo = !from_input || c.monte_carlo;
    return o;
}

// A design: the calculation, what its exact parts do, and the standard set for it.
struct Design {
    filter::Results results;
    calc::BandFilter exact;  // from the parts themselves, as for the standard ones
    calc::StandardParts parts;
};

Design design_of(const Parameters& v, const calc::PartsChoice& choice) {
    const filter::Results z = filter::compute(v.fu, v.fo, v.r);
    calc::ExactDesign exact;
    exact.c1_farads = farads(z.C1);
    exact.c2_farads = farads(z.C2);
    exact.f_hz = z.F.to_double();
    exact.q = z.Q.to_double();
    exact.r = v.r;
    return {z, calc::band_filter_of_parts(v.r.to_double(), exact.c1_farads, exact.c2_farads),
            calc::standard_parts(exact, choice)};
}

// What the analysis of a design is asked: both sets of parts, the band asked, the options.
calc::AnalysisRequest analysis_request(const Parameters& v, const Design& d, const DesignOptions& o) {
    calc::AnalysisRequest q;
    q.exact = calc::equal_resistor_parts(v.r.to_double(), farads(d.results.C1), farads(d.results.C2));
    q.standard = calc::parts_of(d.parts);
    const double fu = v.fu.to_double(), fo = v.fo.to_double();
    q.asked = {std::min(fu, fo), std::max(fu, fo)};
    q.bandwidth_forced = extended::trunc32(v.fo - v.fu) == 0;
    q.swing_v = o.swing_v;
    q.tolerances = o.tolerances;
    q.within_pct = o.within_pct;
    if (o.monte_carlo) q.monte_carlo_seed = calc::design_seed(v.fu, v.fo, v.r);
    return q;
}

// The warnings' rows about the exact design or about the standard set.
void append_warnings(std::string& text, const calc::Analysis& a, bool standard_set) {
    for (calc::Warning w : a.warnings)
        if (calc::about_standard_set(w) == standard_set) text += calc::warning_row(w) + "\n";
}

// Computes designs and writes each in the format asked for.
class DesignWriter {
public:
    DesignWriter(Format format, const DesignOptions& options, calc::Output& out)
        : format_(format), options_(options), out_(out) {
        if (format_ == Format::csv) calc::append_csv_header(out_.text());
    }

    void write(const Asked& asked, const Parameters& v) {
        const Design d = design_of(v, options_.choice);
        const calc::AnalysisRequest q = analysis_request(v, d, options_);
        const calc::Analysis a = analyser_.analyse(q);
        std::string& text = out_.text();
        auto rows = [&text](const std::vector<std::string>& rows) {
            for (const std::string& row : rows) text += row + "\n";
        };
        switch (format_) {
            case Format::text:
                if (designs_ > 0) text += '\n';
                rows(results_panel_rows(d.results));
                rows(calc::band_rows(d.exact));
                rows(calc::amplifier_rows(a.exact, options_.swing_v));
                append_warnings(text, a, false);
                text += '\n';
                rows(calc::standard_parts_rows(d.parts, options_.choice));
                rows(calc::amplifier_rows(a.standard, options_.swing_v));
                rows(calc::tolerance_rows(a, q));
                append_warnings(text, a, true);
                break;
            case Format::json:
                fill_record(asked, v, d, a);
                calc::append_json(text, record_);
                break;
            case Format::csv:
                fill_record(asked, v, d, a);
                calc::append_csv(text, record_);
                break;
        }
        ++designs_;
        out_.flush_if_full();
    }

private:
    void fill_record(const Asked& asked, const Parameters& v, const Design& d, const calc::Analysis& a) {
        using calc::Field;
        const filter::Results& z = d.results;
        const calc::BandFilter& exact = d.exact;
        const calc::StandardParts& p = d.parts;
        calc::Record& r = record_;
        if (asked.line > 0) r.set(Field::line, static_cast<double>(asked.line));
        else r.clear(Field::line);
        r.set(Field::fu, asked.typed[0]);
        r.set(Field::fo, asked.typed[1]);
        r.set(Field::r, asked.typed[2]);
        r.set(Field::fu_hz, v.fu.to_double());
        r.set(Field::fo_hz, v.fo.to_double());
        r.set(Field::r_ohm, v.r.to_double());
        const PanelFigures shown = panel_figures(z);
        r.set(Field::centre_khz, extended::fixed3(shown.centre_khz));
        r.set(Field::centre_hz, z.F.to_double());
        r.set(Field::bandwidth_khz, extended::fixed3(shown.bandwidth_khz));
        r.set(Field::bandwidth_hz, z.B.to_double());
        r.set(Field::q, extended::fixed3(shown.q));
        r.set(Field::q_value, z.Q.to_double());
        r.set(Field::c1_nf, extended::fixed3(shown.c1_nf));
        r.set(Field::c1_pf, extended::fixed3(shown.c1_pf));
        r.set(Field::c1_farad, farads(z.C1));
        r.set(Field::c2_nf, extended::fixed3(shown.c2_nf));
        r.set(Field::c2_pf, extended::fixed3(shown.c2_pf));
        r.set(Field::c2_farad, farads(z.C2));
        set_band(Field::edge_lower, exact);
        r.set(Field::series, calc::series_name(options_.choice.capacitors));
        set_estimate(Field::part_c1, calc::format_capacitance(p.set.c1), p.set.c1.value(), p.c1_deviation);
        set_estimate(Field::part_c2, calc::format_capacitance(p.set.c2), p.set.c2.value(), p.c2_deviation);
        set_estimate(Field::part_centre, calc::frequency_text(p.f), p.f, p.f_deviation);
        set_estimate(Field::part_q, calc::four_digits(p.q), p.q, p.q_deviation);
        set_band(Field::part_edge_lower, calc::BandFilter{p.f, p.q});
        set_estimate(Field::part_r, calc::standard_r_text(p, options_.choice), p.set.r_ohms, p.r_deviation);
        if (p.set.r && options_.choice.resistors) {
            r.set(Field::part_r_series, calc::series_name(*options_.choice.resistors));
        } else {
            r.clear(Field::part_r_series);
        }
        set_or_clear(Field::gbw_needed_hz, a.exact.gbw_hz);
        set_or_clear(Field::part_gbw_needed_hz, a.standard.gbw_hz);
        set_from(Field::input_impedance_ohm, a.exact.input_impedance_ohm, a.standard.input_impedance_ohm,
                 options_.swing_v, a.exact.max_input_v, a.standard.max_input_v, options_.tolerances.c_pct,
                 options_.tolerances.r_pct, options_.within_pct, a.worst.lower_min, a.worst.lower_max,
                 a.worst.upper_min, a.worst.upper_max);
        for (std::size_t i = static_cast<std::size_t>(Field::tol_edge_lower_p05_hz);
             i <= static_cast<std::size_t>(Field::tol_yield_pct); ++i)
            r.clear(static_cast<Field>(i));
        if (a.monte_carlo) {
            const calc::MonteCarloFigures& m = *a.monte_carlo;
            set_from(Field::tol_edge_lower_p05_hz, m.lower.p05, m.lower.p50, m.lower.p95, m.upper.p05, m.upper.p50,
                     m.upper.p95, m.yield_pct);
        }
        codes_.clear();
        for (calc::Warning w : a.warnings) codes_.push_back(calc::warning_code(w));
        r.set_codes(Field::warnings, codes_);
    }

    void set_or_clear(calc::Field f, const std::optional<double>& x) {
        if (x) {
            record_.set(f, *x);
        } else {
            record_.clear(f);
        }
    }

    // The eight band fields from `first` on: each edge and the gain, plain and in dB, as text
    // and as number, the texts as the band rows write them.
    void set_band(calc::Field first, const calc::BandFilter& filter) {
        const calc::BandEdges edges = calc::band_edges(filter);
        const double gain = calc::centre_gain(filter), db = calc::decibels(gain);
        set_from(first, calc::frequency_text(edges.lower), edges.lower, calc::frequency_text(edges.upper), edges.upper,
                 calc::four_digits(gain), gain, calc::four_digits(db), db);
    }

    // The four fields of a standard part or what the standard parts give, from `first` on: the
    // figure as text and as number, its deviation from the exact design as text and as number.
    void set_estimate(calc::Field first, const std::string& text, double value, double deviation) {
        set_from(first, text, value, calc::deviation_text(deviation), deviation);
    }

    // Each of `values` into the next field, from `first` on.
    template <typename... Values>
    void set_from(calc::Field first, const Values&... values) {
        std::size_t i = static_cast<std::size_t>(first);
        (record_.set(static_cast<calc::Field>(i++), values), ...);
    }

    Format format_;
    DesignOptions options_;
    calc::Output& out_;
    calc::Analyser analyser_;
    calc::Record record_;
    std::vector<std::string_view> codes_;
    long long designs_ = 0;
};

std::string spice_deck(const Parameters& v, const calc::PartsChoice& choice, const std::optional<double>& gbw_hz) {
    const Design d = design_of(v, choice);
    const filter::Results& z = d.results;
    const calc::StandardParts& parts = d.parts;
    return calc::spice_deck({v.fu.to_double(), v.fo.to_double(), v.r.to_double(), farads(z.C1), farads(z.C2), parts, choice.capacitors, gbw_hz});
}

std::string response_svg(const Parameters& v, const DesignOptions& options) {
    constexpr extended::Real thousand = extended::Real::from_float(1000.0f);
    const calc::PartsChoice& choice = options.choice;
    const Design d = design_of(v, choice);
    const filter::Results& z = d.results;
    const calc::StandardParts& parts = d.parts;
    const PanelFigures shown = panel_figures(z);
    calc::ResponsePlot plot;
    plot.fu_hz = v.fu.to_double();
    plot.fo_hz = v.fo.to_double();
    plot.exact = d.exact;
    plot.standard = calc::BandFilter{parts.f, parts.q};
    plot.exact_parts = calc::equal_resistor_parts(v.r.to_double(), farads(z.C1), farads(z.C2));
    plot.standard_parts = calc::parts_of(parts);
    // The tolerances the text states: the series' own, or those given.
    plot.tolerances = options.tolerances;
    plot.seed = calc::design_seed(v.fu, v.fo, v.r);
    plot.title = "Bandfilter FU " + extended::fixed3(v.fu / thousand) + " kHz, FO " +
                 extended::fixed3(v.fo / thousand) + " kHz, R " + extended::fixed3(v.r / thousand) + " k\u03A9";
    plot.exact_label = "exakte Teile: C1 " + extended::fixed3(shown.c1_nf) + " nF, C2 " +
                       extended::fixed3(shown.c2_nf) + " nF";
    plot.standard_label = "Normwerte " + std::string(calc::series_name(choice.capacitors)) + ": C1 " +
                          calc::format_capacitance(parts.set.c1) + ", C2 " + calc::format_capacitance(parts.set.c2) +
                          ", R " + calc::standard_r_text(parts, choice);
    return calc::response_svg(plot);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The line's words, separated by blanks or tabs; at most `room` are stored, all are counted.
std::size_t split_words(std::string_view line, std::string_view* words, std::size_t room) {
    std::size_t n = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (n < room) words[n] = line.substr(start, i - start);
        ++n;
    }
    return n;
}

std::string line_message(long long line, std::string_view what) {
    return "quorvel: Zeile " + std::to_string(line) + ": " + std::string(what) + "\n";
}

// The designs of standard input, one a line.
int run_lines(DesignWriter& writer, int in_fd, calc::Output& out, calc::Output& err) {
    calc::LineReader reader(in_fd);
    int status = 0;
    std::string_view line;
    Asked asked;
    std::string message;
    for (;;) {
        const calc::LineReader::Result got = reader.next(line);
        if (got == calc::LineReader::Result::end) break;
        if (got == calc::LineReader::Result::error) {
            err.text() += std::string("quorvel: Standardeingabe: ") + std::strerror(reader.error()) + "\n";
            return failure_status;
        }
        asked.line = reader.line_number();
        if (got == calc::LineReader::Result::too_long) {
            err.text() += line_message(asked.line, "länger als 16 MiB, nicht gelesen");
            err.flush();
            status = usage_status;
            continue;
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        const std::size_t words = split_words(line, asked.typed, 3);
        if (words != 3) {
            err.text() += line_message(asked.line, "braucht genau drei Werte: FU FO R (gefunden: " +
                                                       std::to_string(words) + ")");
            err.flush();
            status = usage_status;
            continue;
        }
        std::optional<Parameters> values = read_values(asked, message);
        if (!values) {
            err.text() += line_message(asked.line, message);
            err.flush();
            status = usage_status;
            continue;
        }
        writer.write(asked, *values);
        if (out.failed()) break;
    }
    return status;
}

}  // namespace

std::vector<std::string> results_panel_rows(const filter::Results& results) {
    std::vector<std::string> rows;
    for (const PanelRow& row : panel_rows(results)) {
        std::string text;
        bool any = false;
        for (const PanelPiece& piece : row) {
            if (piece.screen_only) continue;
            any = true;
            for (unsigned char b : piece.text) console::append_utf8(text, b);
        }
        if (any) rows.push_back(text);
    }
    return rows;
}

int run_calc(const CommandLine& c, int in_fd, calc::Output& out, calc::Output& err) {
    const bool from_input = c.operands.size() == 1 && c.operands[0] == "-";
    if (c.operands.size() != 3 && !from_input) {
        err.text() += usage_error("--calc braucht genau drei Werte: FU FO R, oder -");
        return usage_status;
    }
    if (c.spice && from_input) {
        err.text() += usage_error("--spice schreibt einen Entwurf, nicht die Zeilen der Standardeingabe");
        return usage_status;
    }
    if (!c.plot.empty() && from_input) {
        err.text() += usage_error("--plot zeichnet einen Entwurf, nicht die Zeilen der Standardeingabe");
        return usage_status;
    }
    if (c.plot == "-" && (c.spice || c.format != Format::text)) {
        err.text() += usage_error("--plot - schreibt das Bild auf die Standardausgabe, ohne --format und --spice");
        return usage_status;
    }
    if (c.spice && c.format != Format::text) {
        err.text() += usage_error("--spice schreibt kein JSON und kein CSV");
        return usage_status;
    }
    const DesignOptions options = design_options(c, from_input);
    const calc::PartsChoice& choice = options.choice;
    int status = 0;
    if (from_input) {
        DesignWriter writer(c.format, options, out);
        status = run_lines(writer, in_fd, out, err);
    } else {
        Asked asked;
        for (int i = 0; i < 3; ++i) asked.typed[i] = c.operands[static_cast<std::size_t>(i)];
        std::string message;
        std::optional<Parameters> values = read_values(asked, message);
        if (!values) {
            err.text() += "quorvel: " + message + "\n";
            return usage_status;
        }
        if (!c.plot.empty()) {
            const std::string svg = response_svg(*values, options);
            if (c.plot == "-") {
                out.text() += svg;
            } else if (std::string failure = write_plot_file(c.plot, svg); !failure.empty()) {
                err.text() += "quorvel: " + app::quoted(c.plot) + ": " + failure + "\n";
                return failure_status;
            }
        }
        if (c.plot == "-") {
            // The picture alone.
        } else if (c.spice) {
            out.text() += spice_deck(*values, choice, c.gbw_hz);
        } else {
            DesignWriter writer(c.format, options, out);
            writer.write(asked, *values);
        }
    }
    if (!out.flush()) {
        err.text() += output_failure(out.error());
        return failure_status;
    }
    return status;
}

Answer calc_output(const CommandLine& command_line) {
    calc::Output out, err;
    const int status = run_calc(command_line, -1, out, err);
    if (!err.text().empty()) return {true, err.text(), status};
    return {false, out.text(), status};
}

}  // namespace app
