/*
 * Computes what a filter design asks of its amplifier, source and tolerances, and turns the
 * figures into German text rows. Analyser::analyse sizes the amplifier for both the exact and the
 * standard parts, but applies tolerances to the standard set alone, and derives the warnings last
 * from those results. The row functions compute nothing new: they format a finished result, so
 * analyse has to run first.
 */
#include "analysis.h"

#include <cmath>

namespace calc {

namespace {

// A figure with four significant digits in the unit of its size: `units` from the smallest
// up, each with its power of ten; the unit chosen by the rounded figure, as for frequencies.
struct Unit {
    double scale;
    const char* name;
};

// The loop has no early exit, so the last unit that passes wins and the table must ascend. For
// 7.63e6 Hz the kHz and MHz figures pass, while GHz gives 0.00763 and fails, leaving MHz. A value
// too small for every unit keeps the first.
template <std::size_t N>
std::string in_unit(double x, const Unit (&units)[N]) {
    // Zero, negative, infinite and NaN values skip the search and take the smallest unit's name.
    if (!(x > 0 && std::isfinite(x))) return four_digits(x) + " " + units[0].name;
    const Unit* unit = &units[0];
    for (const Unit& u : units) {
        // The rounded figure reaches the unit (999.96 mV is 1.000 V) when it is no "0.…".
        if (four_digits(x / u.scale).rfind("0.", 0) != 0) unit = &u;
    }
    return four_digits(x / unit->scale) + " " + unit->name;
}

constexpr Unit hertz[] = {{1, "Hz"}, {1e3, "kHz"}, {1e6, "MHz"}, {1e9, "GHz"}};
constexpr Unit volts[] = {{1e-9, "nV"}, {1e-6, "\u00B5V"}, {1e-3, "mV"}, {1, "V"}};

// Four significant digits without the zeros that end them: "10", "2.5", "31.1".
std::string short_number(double x) {
    std::string text = four_digits(x);
    // Zeros are stripped only after a decimal point; without this test "1000" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string per_cent_text(double pct) { return short_number(pct) + " %"; }

std::string range_text(double low, double high) { return frequency_text(low) + " bis " + frequency_text(high); }

std::string percentiles_text(const Percentiles& p) {
    return frequency_text(p.p05) + " / " + frequency_text(p.p50) + " / " + frequency_text(p.p95);
}

}  // namespace

AmplifierNeeds amplifier_needs(const FilterParts& parts, double swing_v) {
    AmplifierNeeds needs;
    needs.gbw_hz = gbw_needed(parts);
    needs.input_impedance_ohm = input_impedance(parts, natural_frequency(parts));
    // With C2 / C1 = 100 and equal resistors the peak gain is 50, so a 10 V swing leaves 0.2 V at
    // the input.
    needs.max_input_v = max_input_amplitude(parts, swing_v);
    return needs;
}

Analysis Analyser::analyse(const AnalysisRequest& q) {
    Analysis a;
    a.exact = amplifier_needs(q.exact, q.swing_v);
    a.standard = amplifier_needs(q.standard, q.swing_v);
    a.worst = worst_case_edges(q.standard, q.tolerances);
    // Tests whether a seed is present, not its value, so a seed of 0 still runs. The per cent
    // limit is passed on as a fraction: 2 becomes 0.02.
    if (q.monte_carlo_seed) {
        a.monte_carlo = monte_carlo_.run(q.standard, q.tolerances, *q.monte_carlo_seed, q.asked, q.within_pct / 100);
    }
    WarningFacts facts;
    facts.c1_farads = q.exact.c1_farads;
    facts.c2_farads = q.exact.c2_farads;
    facts.part_c1_farads = q.standard.c1_farads;
    facts.part_c2_farads = q.standard.c2_farads;
    facts.bandwidth_forced = q.bandwidth_forced;
    facts.centre_gain = peak_gain_ideal(q.exact);
    // Copied from the needs computed above, so those must come first; an empty optional is passed
    // on as such.
    facts.gbw_hz = a.exact.gbw_hz;
    facts.part_gbw_hz = a.standard.gbw_hz;
    a.warnings = warnings_of(facts);
    return a;
}

Tolerances usual_tolerances(const PartsChoice& choice) {
    Tolerances t;
    t.c_pct = default_capacitor_tolerance(choice.capacitors);
    t.r_pct = choice.resistors ? default_resistor_tolerance(*choice.resistors) : 1;
    return t;
}

std::string gbw_text(const std::optional<double>& hz) {
    return hz ? in_unit(*hz, hertz) : "keiner reicht (Leerlaufverstärkung 1e5)";
}

std::string voltage_text(double v) { return in_unit(v, volts); }

std::vector<std::string> amplifier_rows(const AmplifierNeeds& needs, double swing_v) {
    return {
        labelled_row("GBW nötig", gbw_text(needs.gbw_hz)),
        labelled_row("Eingang |Z|", resistance_text(needs.input_impedance_ohm)),
        labelled_row("Eingang max.", voltage_text(needs.max_input_v) + " (Ausgang " + short_number(swing_v) + " V)"),
    };
}

// The tolerances and the yield limit are printed from q, the figures from a, so q must be the
// request that produced a.
std::vector<std::string> tolerance_rows(const Analysis& a, const AnalysisRequest& q) {
    std::vector<std::string> rows = {
        labelled_row("Toleranzen", "C \u00B1" + per_cent_text(q.tolerances.c_pct) + ", R \u00B1" +
                                       per_cent_text(q.tolerances.r_pct) + ", jedes Teil für sich"),
        labelled_row("Ecken, unten", range_text(a.worst.lower_min, a.worst.lower_max)),
        labelled_row("Ecken, oben", range_text(a.worst.upper_min, a.worst.upper_max)),
    };
    // Three rows without a Monte Carlo result, six with one.
    if (a.monte_carlo) {
        const MonteCarloFigures& m = *a.monte_carlo;
        rows.push_back(labelled_row("5/50/95 %, unten", percentiles_text(m.lower)));
        rows.push_back(labelled_row("5/50/95 %, oben", percentiles_text(m.upper)));
        rows.push_back(labelled_row("Ausbeute", four_digits(m.yield_pct) + " % mit beiden Grenzen auf \u00B1" +
                                                    per_cent_text(q.within_pct) + " am Band"));
    }
    return rows;
}

}  // namespace calc
