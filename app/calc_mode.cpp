/*
 * Takes a parsed calc request and turns each set of FU, FO and R into a design, written as text,
 * JSON, CSV, a SPICE deck or an SVG picture. run_calc settles the options once, then either works
 * out the one design given as arguments or reads designs line by line; both ways go through
 * read_values, so a value is judged alike in both. DesignWriter carries a design through the
 * analysis into the chosen format. Results and messages gather in the caller's two buffers, out
 * and err, and the returned status tells wrong values apart from failed input or output.
 */
#include "calc_mode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/calc/analysis.h"
#include "app/calc/quoted.h"
#include "app/calc/record_format.h"
#include "app/calc/response_plot.h"
#include "app/calc/spice_deck.h"
#include "app/calc/standard_parts.h"
#include "app/calc/value_argument.h"
#include "console/cp437.h"
#include "design.h"
#include "design_record.h"
#include "messages/messages.h"
#include "filter/filter.h"
#include "plot_file.h"
#include "quorvel.h"

namespace app {

namespace {

// For input or output that failed; a wrong value or line gives usage_status instead.
constexpr int failure_status = 1;

// The three values read, or nullopt with what is wrong (without the program's name).
std::optional<Parameters> read_values(const Asked& asked, std::string& message) {
    // These two arrays, asked.typed and the result share one order: FU, FO, R. A change to one
    // must be made in all, or a value is parsed under another's name and quantity.
    static const char* const names[] = {"FU", "FO", "R"};
    static const calc::Quantity quantities[] = {calc::Quantity::frequency, calc::Quantity::frequency,
                                                calc::Quantity::resistance};
    extended::Real values[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<extended::Real> v = calc::parse_argument(names[i], asked.typed[i], quantities[i], message);
        // The first bad value ends the reading, so the message speaks of one value even where
        // several are wrong.
        if (!v) return std::nullopt;
        values[i] = *v;
    }
    return Parameters{values[0], values[1], values[2]};
}

DesignOptions design_options(const CommandLine& c, bool from_input) {
    DesignOptions o;
    // The parser let only known series through.
    o.choice.capacitors = calc::series_named(c.series).value_or(calc::default_capacitor_series);
    // No resistor series at all means that R is kept as given; code that reads the choice must
    // test for that before using it.
    o.choice.resistors = c.keep_r ? std::nullopt
                                  : std::optional(calc::series_named(c.r_series).value_or(calc::default_resistor_series));
    o.swing_v = c.swing_v;
    // Must follow the choice of series, since the usual tolerances are derived from it. The two
    // options below then replace one figure each: with only the capacitors' tolerance given, the
    // resistors keep the usual one.
    o.tolerances = calc::usual_tolerances(o.choice);
    if (c.c_tolerance_pct) o.tolerances.c_pct = *c.c_tolerance_pct;
    if (c.r_tolerance_pct) o.tolerances.r_pct = *c.r_tolerance_pct;
    o.within_pct = c.within_pct;
    // A million designs of 10,000 builds each is minutes of work: for lines, only when asked.
    o.monte_carlo = !from_input || c.monte_carlo;
    return o;
}

// What the analysis of a design is asked: both sets of parts, the band asked, the options.
calc::AnalysisRequest analysis_request(const Parameters& v, const Design& d, const DesignOptions& o) {
    calc::AnalysisRequest q;
    // The exact set has one resistor value, the R that was typed, with the computed capacitors
    // turned from nanofarads into farads.
    q.exact = calc::equal_resistor_parts(v.r.to_double(), farads(d.results.C1), farads(d.results.C2));
    q.standard = calc::parts_of(d.parts);
    const double fu = v.fu.to_double(), fo = v.fo.to_double();
    // FU and FO may come in either order, so the band is sorted here: FU 3000 with FO 300 is asked
    // as 300 to 3000.
    q.asked = {std::min(fu, fo), std::max(fu, fo)};
    // True where the two frequencies differ by less than one whole hertz: 1000 and 1000.4 differ
    // by 0.4, which truncates to 0.
    q.bandwidth_forced = extended::trunc32(v.fo - v.fu) == 0;
    q.swing_v = o.swing_v;
    q.tolerances = o.tolerances;
    q.within_pct = o.within_pct;
    // The seed is computed from the three values, not from the line or the time, so the same
    // design gets the same seed wherever it stands. Without a Monte Carlo run it is left unset.
    if (o.monte_carlo) q.monte_carlo_seed = calc::design_seed(v.fu, v.fo, v.r);
    return q;
}

// The warnings' rows about the exact design or about the standard set.
void append_warnings(std::string& text, const calc::Analysis& a, bool standard_set) {
    // The text output calls this once with false and once with true, so each warning lands in
    // exactly one of the two places, in the analysis's order.
    for (calc::Warning w : a.warnings)
        if (calc::about_standard_set(w) == standard_set) text += calc::warning_row(w) + "\n";
}

// Computes designs and writes each in the format asked for.
class DesignWriter {
public:
    // Keeps its own copy of the options but only a reference to the output, which must therefore
    // outlive the writer.
    DesignWriter(Format format, const DesignOptions& options, calc::Output& out)
        : format_(format), options_(options), out_(out) {
        // Written on construction, before any design, so the header appears once, and also when
        // the input holds no design at all.
        if (format_ == Format::csv) calc::append_csv_header(out_.text(), record_field_names());
    }

    void write(const Asked& asked, const Parameters& v) {
        const Design d = design_of(v, options_.choice);
        // Kept by name because tolerance_rows needs the request again beside its analysis.
        const calc::AnalysisRequest q = analysis_request(v, d, options_);
        const calc::Analysis a = analyser_.analyse(q);
        std::string& text = out_.text();
        auto rows = [&text](const std::vector<std::string>& rows) {
            for (const std::string& row : rows) text += row + "\n";
        };
        switch (format_) {
            case Format::text:
                // A blank line parts one design from the next; the first gets none before it, so a
                // single design starts at once with its panel.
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
                // The figures are a temporary that refers to this call's locals, so fill has to
                // finish with them before it returns. The values are appended here, before the
                // next design overwrites the record.
                record_.fill(DesignFigures(asked, v, d, a, options_));
                calc::append_json(text, record_field_names(), record_.values());
                break;
            case Format::csv:
                record_.fill(DesignFigures(asked, v, d, a, options_));
                calc::append_csv(text, record_.values());
                break;
        }
        ++designs_;
        // Keeps the buffer from growing with the length of the input. A write that fails here is
        // not reported here: run_lines asks out.failed() after each design.
        out_.flush_if_full();
    }

private:
    Format format_;
    DesignOptions options_;
    calc::Output& out_;
    calc::Analyser analyser_;
    DesignRecord record_;
    // Counted for every format, but only the text format reads it, for the blank line between
    // designs.
    long long designs_ = 0;
};

// Works the design out itself, without a DesignWriter, as a deck needs neither the analysis nor
// the record. An unset gbw_hz is passed on unset.
std::string spice_deck(const Parameters& v, const calc::PartsChoice& choice, const std::optional<double>& gbw_hz) {
    const Design d = design_of(v, choice);
    const filter::Results& z = d.results;
    const calc::StandardParts& parts = d.parts;
    return calc::spice_deck({v.fu.to_double(), v.fo.to_double(), v.r.to_double(), farads(z.C1), farads(z.C2), parts, choice.capacitors, gbw_hz});
}

std::string response_svg(const Parameters& v, const DesignOptions& options) {
    // Brings hertz to kHz and ohms to kΩ for the title: an FU of 3400 Hz is shown from 3.4.
    constexpr extended::Real thousand = extended::Real::from_float(1000.0f);
    const calc::PartsChoice& choice = options.choice;
    const Design d = design_of(v, choice);
    const filter::Results& z = d.results;
    const calc::StandardParts& parts = d.parts;
    // The capacitors in the label come from the panel's own figures, so the picture names the same
    // C1 and C2 as the text.
    const PanelFigures shown = panel_figures(z);
    calc::ResponsePlot plot;
    plot.fu_hz = v.fu.to_double();
    plot.fo_hz = v.fo.to_double();
    plot.exact = d.exact;
    // The standard curve is drawn from the centre frequency and Q that the standard parts give,
    // not from those of the exact design.
    plot.standard = calc::BandFilter{parts.f, parts.q};
    plot.exact_parts = calc::equal_resistor_parts(v.r.to_double(), farads(z.C1), farads(z.C2));
    plot.standard_parts = calc::parts_of(parts);
    // The tolerances the text states: the series' own, or those given.
    plot.tolerances = options.tolerances;
    // The same call as in analysis_request, so the picture and the text start from the same seed
    // for the same values.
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

// The same two characters that run_lines skips at the start of a line; a line that passes its
// check for blank ones thus has at least one word.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The line's words, separated by blanks or tabs; at most `room` are stored, all are counted.
std::size_t split_words(std::string_view line, std::string_view* words, std::size_t room) {
    std::size_t n = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        // Blanks at the end of a line lead here. Without this stop "1 2 3 " would count a fourth,
        // empty word.
        if (i == line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        // The words are views into the line, not copies. Those beyond the room are only counted:
        // five words with room for three store three and return 5, which the error message then
        // states.
        if (n < room) words[n] = line.substr(start, i - start);
        ++n;
    }
    return n;
}

// The pattern brings the line's newline, so `what` must come without one, and already translated.
std::string line_message(long long line, std::string_view what) {
    return messages::filled(messages::translated("quorvel: line %s: %s\n"), {std::to_string(line), what});
}

// The designs of standard input, one a line.
int run_lines(DesignWriter& writer, int in_fd, calc::Output& out, calc::Output& err) {
    calc::LineReader reader(in_fd);
    int status = 0;
    std::string_view line;
    // Its typed words point into the line just read, so a design must be written before the next
    // line is fetched.
    Asked asked;
    std::string message;
    for (;;) {
        const calc::LineReader::Result got = reader.next(line);
        if (got == calc::LineReader::Result::end) break;
        if (got == calc::LineReader::Result::error) {
            err.text() += messages::filled(messages::translated("quorvel: standard input: %s\n"),
                                           {messages::system_reason(reader.error())});
            // Designs finished before the read failed are not lost: run_calc still flushes the
            // output after this return.
            return failure_status;
        }
        // Set before the line is judged, because every message below names it.
        asked.line = reader.line_number();
        if (got == calc::LineReader::Result::too_long) {
            err.text() += line_message(asked.line, messages::translated("longer than 16 MiB, not read"));
            err.flush();
            // A wrong line does not stop the run. The status stays at usage_status to the end,
            // however many good lines follow.
            status = usage_status;
            continue;
        }
        const std::size_t first = line.find_first_not_of(" \t");
        // Only a "#" that is the line's first non-blank character makes a comment; "300 3000 10000
        // #x" has four words and is refused.
        if (first == std::string_view::npos || line[first] == '#') continue;
        const std::size_t words = split_words(line, asked.typed, 3);
        // With fewer than three words the rest of asked.typed still holds views from an earlier
        // line, so nothing may read it before this check.
        if (words != 3) {
            err.text() += line_message(asked.line, messages::filled(messages::translated("needs exactly three values: FU FO R (found: %s)"),
                                                                    {std::to_string(words)}));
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
        // Further designs would be computed for nothing; the failure itself is reported by
        // run_calc.
        if (out.failed()) break;
    }
    return status;
}

}  // namespace

std::vector<std::string> results_panel_rows(const filter::Results& results) {
    // The pieces of each row that are not for the screen alone, in UTF-8; a row of none is left
    // out.
    class PanelText final : public PanelVisitor {
    public:
        void piece(const PanelPiece& piece) override {
            // Has to come before any_ is set: a row made up of such pieces alone then counts as
            // having none and is dropped.
            if (piece.screen_only) return;
            any_ = true;
            // The panel's text is in code page 437, one byte a character, and is converted byte by
            // byte; unsigned keeps the bytes above 127 from turning negative.
            for (unsigned char b : piece.text) console::append_utf8(text_, b);
        }
        void row_end() override {
            if (any_) rows.push_back(text_);
            // Reset whether or not the row was kept, so that nothing runs over into the next one.
            text_.clear();
            any_ = false;
        }
        std::vector<std::string> rows;

    private:
        std::string text_;
        bool any_ = false;
    };
    PanelText text;
    visit_panel(results, text);
    return text.rows;
}

namespace {

// One design given as arguments: its picture, then its deck or its text, as asked.
int run_one(const CommandLine& c, const DesignOptions& options, calc::Output& out, calc::Output& err) {
    Asked asked;
    for (int i = 0; i < 3; ++i) asked.typed[i] = c.operands[static_cast<std::size_t>(i)];
    std::string message;
    const std::optional<Parameters> values = read_values(asked, message);
    if (!values) {
        err.text() += "quorvel: " + message + "\n";
        return usage_status;
    }
    // The picture comes first, so where its file cannot be written the run ends with no deck or
    // text put out.
    if (!c.plot.empty()) {
        const std::string svg = response_svg(*values, options);
        if (c.plot == "-") {
            out.text() += svg;
        } else if (std::string failure = write_plot_file(c.plot, svg); !failure.empty()) {
            err.text() += "quorvel: " + app::quoted(c.plot) + ": " + failure + "\n";
            return failure_status;
        }
    }
    if (c.spice) {
        out.text() += spice_deck(*values, options.choice, c.gbw_hz);
    } else if (c.plot != "-") {  // "-": the picture alone
        // Made only on this path, since constructing it in CSV format already writes a header,
        // which must not end up in a picture or deck.
        DesignWriter writer(c.format, options, out);
        writer.write(asked, *values);
    }
    return 0;
}

}  // namespace

int run_calc(const CommandLine& c, int in_fd, calc::Output& out, calc::Output& err) {
    // The parser let through only what makes sense together: three values, or "-" alone.
    const bool from_input = c.operands.size() == 1;
    const DesignOptions options = design_options(c, from_input);
    int status = 0;
    if (from_input) {
        DesignWriter writer(c.format, options, out);
        status = run_lines(writer, in_fd, out, err);
    } else {
        status = run_one(c, options, out, err);
        // A single design that failed has left nothing to flush. Lines differ: with a usage status
        // the good designs among them must still go out below.
        if (status != 0) return status;
    }
    if (!out.flush()) {
        err.text() += output_failure(out.error());
        // Failed output outranks a wrong line: this status replaces a usage_status from run_lines.
        return failure_status;
    }
    return status;
}

// Passes -1 as the input, so it is meant for a request with three operands, never for "-". It
// relies on a default-made Output still holding its text after run_calc has flushed it.
Answer calc_output(const CommandLine& command_line) {
    calc::Output out, err;
    const int status = run_calc(command_line, -1, out, err);
    // Any message decides the answer, and whatever text was collected beside it is dropped.
    if (!err.text().empty()) return {true, err.text(), status};
    return {false, out.text(), status};
}

}  // namespace app
