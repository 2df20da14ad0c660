/*
 * Fills the JSON and CSV fields of a design from one table, in which each row pairs a name with a
 * function that reads the design's figures and sets one value. The count and the list of names are
 * derived from that table, so an index means the same field in the table, the names and the
 * values. A caller builds a DesignFigures, hands it to DesignRecord::fill and then reads values()
 * beside record_field_names(). Adding or moving a row changes both formats together, the CSV
 * header included. The values are reused from design to design, so a row's function has to set or
 * clear its value on every call.
 */
#include "design_record.h"

#include <array>

#include "app/calc/series.h"
#include "app/calc/warnings.h"
#include "extended/extended.h"

namespace app {

namespace {

using calc::FieldValue;
using F = DesignFigures;

// This and the two helpers below keep the table's rows to one line. They return references into
// objects that the figures only refer to, so the results last no longer than the caller's design
// and analysis.
const filter::Results& z(const F& f) { return f.design.results; }
const calc::StandardParts& parts(const F& f) { return f.design.parts; }
const calc::Analysis& a(const F& f) { return f.analysis; }

// Absence must be written too, because the value still holds what the previous design left. If one
// design needs 1e6 Hz and the next has no figure, leaving out the clear would repeat 1e6 in the
// second record.
void optional_number(FieldValue& v, const std::optional<double>& x) {
    if (x) v.set(*x);
    else v.clear();
}

// A Monte Carlo figure, nothing where none was run.
template <typename Figure>
void monte_carlo(const F& f, FieldValue& v, Figure figure) {
    // The picker runs only when there is a result, so the small functions in the table can read
    // their member without a test of their own. In a design without a run, the six percentile
    // fields and tol_yield_pct are cleared and not given as 0, which would read as a real figure.
    if (const auto& m = a(f).monte_carlo) v.set(figure(*m));
    else v.clear();
}

// clang-format off
constexpr RecordField fields[] = {
    {"line", [](const F& f, FieldValue& v) { if (f.asked.line > 0) v.set(static_cast<double>(f.asked.line)); else v.clear(); }},
    // the values as typed, then as read
    {"fu", [](const F& f, FieldValue& v) { v.set(f.asked.typed[0]); }},
    {"fo", [](const F& f, FieldValue& v) { v.set(f.asked.typed[1]); }},
    {"r", [](const F& f, FieldValue& v) { v.set(f.asked.typed[2]); }},
    {"fu_hz", [](const F& f, FieldValue& v) { v.set(f.values.fu.to_double()); }},
    {"fo_hz", [](const F& f, FieldValue& v) { v.set(f.values.fo.to_double()); }},
    {"r_ohm", [](const F& f, FieldValue& v) { v.set(f.values.r.to_double()); }},
    // the results panel
    {"centre_khz", [](const F& f, FieldValue& v) { v.set(extended::fixed3(f.shown.centre_khz)); }},
    {"centre_hz", [](const F& f, FieldValue& v) { v.set(z(f).F.to_double()); }},
    {"bandwidth_khz", [](const F& f, FieldValue& v) { v.set(extended::fixed3(f.shown.bandwidth_khz)); }},
    {"bandwidth_hz", [](const F& f, FieldValue& v) { v.set(z(f).B.to_double()); }},
    {"q", [](const F& f, FieldValue& v) { v.set(extended::fixed3(f.shown.q)); }},
    {"q_value", [](const F& f, FieldValue& v) { v.set(z(f).Q.to_double()); }},
    {"c1_nf", [](const F& f, FieldValue& v) { v.set(extended::fixed3(f.shown.c1_nf)); }},
    {"c1_pf", [](const F& f, FieldValue& v) { v.set(extended::fixed3(f.shown.c1_pf)); }},
    {"c1_farad", [](const F& f, FieldValue& v) { v.set(farads(z(f).C1)); }},
    {"c2_nf", [](const F& f, FieldValue& v) { v.set(extended::fixed3(f.shown.c2_nf)); }},
    {"c2_pf", [](const F& f, FieldValue& v) { v.set(extended::fixed3(f.shown.c2_pf)); }},
    {"c2_farad", [](const F& f, FieldValue& v) { v.set(farads(z(f).C2)); }},
    // what the exact parts do: the -3 dB edges, the gain at the centre, plain and in dB
    {"edge_lower", [](const F& f, FieldValue& v) { v.set(calc::frequency_text(f.exact_edges.lower)); }},
    {"edge_lower_hz", [](const F& f, FieldValue& v) { v.set(f.exact_edges.lower); }},
    {"edge_upper", [](const F& f, FieldValue& v) { v.set(calc::frequency_text(f.exact_edges.upper)); }},
    {"edge_upper_hz", [](const F& f, FieldValue& v) { v.set(f.exact_edges.upper); }},
    {"gain", [](const F& f, FieldValue& v) { v.set(calc::four_digits(f.exact_gain)); }},
    {"gain_value", [](const F& f, FieldValue& v) { v.set(f.exact_gain); }},
    {"gain_db", [](const F& f, FieldValue& v) { v.set(calc::four_digits(f.exact_db)); }},
    {"gain_db_value", [](const F& f, FieldValue& v) { v.set(f.exact_db); }},
    // the standard set: each part and what it gives, with its deviation from the exact design
    {"series", [](const F& f, FieldValue& v) { v.set(calc::series_name(f.options.choice.capacitors)); }},
    {"part_c1", [](const F& f, FieldValue& v) { v.set(calc::format_capacitance(parts(f).set.c1)); }},
    {"part_c1_farad", [](const F& f, FieldValue& v) { v.set(parts(f).set.c1.value()); }},
    {"part_c1_deviation", [](const F& f, FieldValue& v) { v.set(calc::deviation_text(parts(f).c1_deviation)); }},
    {"part_c1_deviation_pct", [](const F& f, FieldValue& v) { v.set(parts(f).c1_deviation); }},
    {"part_c2", [](const F& f, FieldValue& v) { v.set(calc::format_capacitance(parts(f).set.c2)); }},
    {"part_c2_farad", [](const F& f, FieldValue& v) { v.set(parts(f).set.c2.value()); }},
    {"part_c2_deviation", [](const F& f, FieldValue& v) { v.set(calc::deviation_text(parts(f).c2_deviation)); }},
    {"part_c2_deviation_pct", [](const F& f, FieldValue& v) { v.set(parts(f).c2_deviation); }},
    {"part_centre", [](const F& f, FieldValue& v) { v.set(calc::frequency_text(parts(f).f)); }},
    {"part_centre_hz", [](const F& f, FieldValue& v) { v.set(parts(f).f); }},
    {"part_centre_deviation", [](const F& f, FieldValue& v) { v.set(calc::deviation_text(parts(f).f_deviation)); }},
    {"part_centre_deviation_pct", [](const F& f, FieldValue& v) { v.set(parts(f).f_deviation); }},
    {"part_q", [](const F& f, FieldValue& v) { v.set(calc::four_digits(parts(f).q)); }},
    {"part_q_value", [](const F& f, FieldValue& v) { v.set(parts(f).q); }},
    {"part_q_deviation", [](const F& f, FieldValue& v) { v.set(calc::deviation_text(parts(f).q_deviation)); }},
    {"part_q_deviation_pct", [](const F& f, FieldValue& v) { v.set(parts(f).q_deviation); }},
    {"part_edge_lower", [](const F& f, FieldValue& v) { v.set(calc::frequency_text(f.part_edges.lower)); }},
    {"part_edge_lower_hz", [](const F& f, FieldValue& v) { v.set(f.part_edges.lower); }},
    {"part_edge_upper", [](const F& f, FieldValue& v) { v.set(calc::frequency_text(f.part_edges.upper)); }},
    {"part_edge_upper_hz", [](const F& f, FieldValue& v) { v.set(f.part_edges.upper); }},
    {"part_gain", [](const F& f, FieldValue& v) { v.set(calc::four_digits(f.part_gain)); }},
    {"part_gain_value", [](const F& f, FieldValue& v) { v.set(f.part_gain); }},
    {"part_gain_db", [](const F& f, FieldValue& v) { v.set(calc::four_digits(f.part_db)); }},
    {"part_gain_db_value", [](const F& f, FieldValue& v) { v.set(f.part_db); }},
    {"part_r", [](const F& f, FieldValue& v) { v.set(calc::standard_r_text(parts(f), f.options.choice)); }},
    {"part_r_ohm", [](const F& f, FieldValue& v) { v.set(parts(f).set.r_ohms); }},
    {"part_r_deviation", [](const F& f, FieldValue& v) { v.set(calc::deviation_text(parts(f).r_deviation)); }},
    {"part_r_deviation_pct", [](const F& f, FieldValue& v) { v.set(parts(f).r_deviation); }},
    {"part_r_series", [](const F& f, FieldValue& v) {
         // Both tests are needed. The second guards the dereference, as a kept R leaves the choice
         // without a resistor series; the first leaves the field empty where the set holds no
         // standard resistor although a series was allowed. part_r_ohm is set in either case.
         if (parts(f).set.r && f.options.choice.resistors) v.set(calc::series_name(*f.options.choice.resistors));
         else v.clear(); }},
    // what the amplifier must be and what the filter asks of the source, for both sets of parts
    {"gbw_needed_hz", [](const F& f, FieldValue& v) { optional_number(v, a(f).exact.gbw_hz); }},
    {"part_gbw_needed_hz", [](const F& f, FieldValue& v) { optional_number(v, a(f).standard.gbw_hz); }},
    {"input_impedance_ohm", [](const F& f, FieldValue& v) { v.set(a(f).exact.input_impedance_ohm); }},
    {"part_input_impedance_ohm", [](const F& f, FieldValue& v) { v.set(a(f).standard.input_impedance_ohm); }},
    {"swing_v", [](const F& f, FieldValue& v) { v.set(f.options.swing_v); }},
    {"max_input_v", [](const F& f, FieldValue& v) { v.set(a(f).exact.max_input_v); }},
    {"part_max_input_v", [](const F& f, FieldValue& v) { v.set(a(f).standard.max_input_v); }},
    // what the standard set's tolerances do to its band
    {"c_tolerance_pct", [](const F& f, FieldValue& v) { v.set(f.options.tolerances.c_pct); }},
    {"r_tolerance_pct", [](const F& f, FieldValue& v) { v.set(f.options.tolerances.r_pct); }},
    {"within_pct", [](const F& f, FieldValue& v) { v.set(f.options.within_pct); }},
    {"tol_edge_lower_min_hz", [](const F& f, FieldValue& v) { v.set(a(f).worst.lower_min); }},
    {"tol_edge_lower_max_hz", [](const F& f, FieldValue& v) { v.set(a(f).worst.lower_max); }},
    {"tol_edge_upper_min_hz", [](const F& f, FieldValue& v) { v.set(a(f).worst.upper_min); }},
    {"tol_edge_upper_max_hz", [](const F& f, FieldValue& v) { v.set(a(f).worst.upper_max); }},
    {"tol_edge_lower_p05_hz", [](const F& f, FieldValue& v) { monte_carlo(f, v, [](const auto& m) { return m.lower.p05; }); }},
    {"tol_edge_lower_p50_hz", [](const F& f, FieldValue& v) { monte_carlo(f, v, [](const auto& m) { return m.lower.p50; }); }},
    {"tol_edge_lower_p95_hz", [](const F& f, FieldValue& v) { monte_carlo(f, v, [](const auto& m) { return m.lower.p95; }); }},
    {"tol_edge_upper_p05_hz", [](const F& f, FieldValue& v) { monte_carlo(f, v, [](const auto& m) { return m.upper.p05; }); }},
    {"tol_edge_upper_p50_hz", [](const F& f, FieldValue& v) { monte_carlo(f, v, [](const auto& m) { return m.upper.p50; }); }},
    {"tol_edge_upper_p95_hz", [](const F& f, FieldValue& v) { monte_carlo(f, v, [](const auto& m) { return m.upper.p95; }); }},
    {"tol_yield_pct", [](const F& f, FieldValue& v) { monte_carlo(f, v, [](const auto& m) { return m.yield_pct; }); }},
    // a list of codes
    {"warnings", [](const F& f, FieldValue& v) {
         // Called even where the analysis gave no warnings, so the field is then a list with no
         // codes in it and not a cleared value.
         v.start_codes();
         // Warnings about the exact design and about the standard set go into one list here, in
         // the analysis's order; the text output splits them into two places.
         for (calc::Warning w : a(f).warnings) v.add_code(calc::warning_code(w)); }},
};
// clang-format on

constexpr std::size_t field_count = std::size(fields);

// The names are copied out of the table because record_field_names hands out a span, which needs
// them side by side, while in the table a function pointer stands between each name and the next.
// The views point at string literals and so stay valid for the whole run.
const std::array<std::string_view, field_count> names = [] {
    std::array<std::string_view, field_count> n{};
    // The index is carried over unchanged: names[0] is "line" and names[1] is "fu", as in the
    // table. The CSV header and the JSON keys depend on that.
    for (std::size_t i = 0; i < field_count; ++i) n[i] = fields[i].name;
    return n;
}();

}  // namespace

// Members are initialised in the order the struct declares them, not the order written here.
// exact_db reads exact_gain and part_db reads part_gain, so each gain must stay declared before
// its decibels. The first five members are references: the arguments must outlive the object,
// which holds for a temporary built inside the call to fill. Edges and gain of the standard set
// come from its centre frequency and Q, through the same functions as those of the exact design,
// so the two can be compared.
DesignFigures::DesignFigures(const Asked& asked_, const Parameters& values_, const Design& design_,
                             const calc::Analysis& analysis_, const DesignOptions& options_)
    : asked(asked_), values(values_), design(design_), analysis(analysis_), options(options_), shown(panel_figures(design_.results)), exact_edges(calc::band_edges(design_.exact)), part_edges(calc::band_edges(calc::BandFilter{design_.parts.f, design_.parts.q})), exact_gain(calc::centre_gain(design_.exact)), exact_db(calc::decibels(exact_gain)), part_gain(calc::centre_gain(calc::BandFilter{design_.parts.f, design_.parts.q})), part_db(calc::decibels(part_gain)) {}

// Both spans look at arrays that live as long as the program, so a caller may keep them. They have
// the same length and order.
std::span<const RecordField> record_fields() { return fields; }
std::span<const std::string_view> record_field_names() { return names; }

// Sized once, to one value for each row of the table. fill relies on this length and does not
// check it, and as it never resizes the vector, the span from values() stays in place from one
// design to the next while its contents change.
DesignRecord::DesignRecord() : values_(field_count) {}

// Overwrites the whole record, so the values of one design must be written out before the next is
// filled in.
void DesignRecord::fill(const DesignFigures& figures) {
    // Row i of the table writes value i and no other, which is what lets the writers pair names
    // and values by position alone. The figures are passed to each row unchanged, so the rows do
    // not depend on the order in which they run.
    for (std::size_t i = 0; i < field_count; ++i) fields[i].value(figures, values_[i]);
}

}  // namespace app
