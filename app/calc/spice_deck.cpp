#include "spice_deck.h"

#include <algorithm>
#include <cmath>

#include "amplifier.h"
#include "band_response.h"
#include "double_text.h"

namespace calc {

namespace {

// ln 10, written out: a C library's log may differ in the last digit.
constexpr double ln_10 = 2.302585092994045684;

// π to a double's precision: the simulator's, for the lag's capacitor.
constexpr double full_pi = 3.14159265358979323846;

// The resistor of a single-pole amplifier's lag, ohms; its capacitor sets the pole.
constexpr double lag_ohms = 1000;

std::string number(double x, int digits) { return general_text(x, digits); }

// At least 9 significant digits for the exact parts, so the simulator sees what was computed.
std::string exact(double x) { return number(x, 12); }

std::string line(const std::string& text) { return text + "\n"; }

// One copy of the filter, its parts numbered from `first`: R from the output to the T's
// junction, R from the junction to the inverting input, C1 from the output to the inverting
// input, C2 from the junction to the signal; the amplifier's non-inverting input on ground.
// A single-pole amplifier (gbw set) is numbered `amplifier` like the ideal one, its lag's parts
// and buffer `amplifier` + 4, clear of the filters' own.
std::string filter_copy(const std::string& suffix, int first, int amplifier, double r,
                        const std::string& c1, const std::string& c2, std::optional<double> gbw) {
    const std::string out = "out" + suffix, j = "j" + suffix, n = "n" + suffix;
    const std::string a = std::to_string(first), b = std::to_string(first + 1);
    std::string copy = line("R" + a + " " + out + " " + j + " " + exact(r)) +
                       line("R" + b + " " + j + " " + n + " " + exact(r)) +
                       line("C" + a + " " + out + " " + n + " " + c1) +
                       line("C" + b + " " + j + " in " + c2);
    // gain · (0 − v(n)): the output inverts the voltage at the T's far end.
    const std::string e = "E" + std::to_string(amplifier);
    if (!gbw) return copy + line(e + " " + out + " 0 0 " + n + " " + number(spice_amplifier_gain, 7));
    const std::string open = "open" + suffix, lag = "lag" + suffix, lag_part = std::to_string(amplifier + 4);
    const double pole_hz = *gbw / real_amplifier_gain;
    return copy + line(e + " " + open + " 0 0 " + n + " " + number(real_amplifier_gain, 7)) +
           line("R" + lag_part + " " + open + " " + lag + " " + number(lag_ohms, 7)) +
           line("C" + lag_part + " " + lag + " 0 " + exact(1.0 / (2.0 * full_pi * pole_hz * lag_ohms))) +
           line("E" + lag_part + " " + out + " 0 " + lag + " 0 1");
}

// The power of ten at or below x > 0: the sweep runs over whole decades, so that every
// simulator steps through the same frequencies (ngspice spreads the points to end on the stop
// frequency, gnucap steps by 10^(1/N) from the start). Found by multiplying and dividing by
// ten, each step exactly rounded, the same on every machine.
double decade_at_or_below(double x) {
    double p = 1;
    while (p > x) p /= 10;
    while (p * 10 <= x) p *= 10;
    return p;
}

std::string farads(const StandardValue& v) {
    return std::to_string(v.digits) + "e" + std::to_string(v.exponent10);
}

}  // namespace

std::string spice_deck(const SpiceDesign& d) {
    const BandFilter wanted = band_filter_of_parts(d.r_ohms, d.c1_farads, d.c2_farads);
    const BandFilter made{d.standard.f, d.standard.q};
    const BandEdges we = band_edges(wanted), me = band_edges(made);
    const double start = decade_at_or_below(std::min(we.lower, me.lower) / 10);
    const double stop = decade_at_or_below(std::max(we.upper, me.upper) * 10) * 10;
    // About 100 points across the band's width F0 / Q, a relative width of 1 / Q, where a decade
    // is ln 10 wide; at most 100000 a decade, which resolves a Q of some 400.
    const double q = std::max(wanted.q, made.q);
    const long points =
        std::clamp(static_cast<long>(std::ceil(100 * q * ln_10)), 200L, 100000L);

    const std::string series(series_name(d.series));
    std::string deck;
    deck += line("Quorvel bridged-T band filter, " + number(std::min(d.fu_hz, d.fo_hz), 10) + " Hz to " +
                 number(std::max(d.fu_hz, d.fo_hz), 10) + " Hz, R " + number(d.r_ohms, 10) + " Ohm");
    deck += line("* A bridged-T (two resistors R in series, C1 across both, C2 from their junction");
    deck += line("* to the signal) in the feedback of an amplifier whose other input is grounded:");
    deck += line("* a band filter of gain 2*Q^2 at its centre, inverting.");
    deck += line("* asked: FU " + number(d.fu_hz, 10) + " Hz, FO " + number(d.fo_hz, 10) + " Hz, R " +
                 number(d.r_ohms, 10) + " Ohm");
    deck += line("* exact parts (output out): C1 " + exact(d.c1_farads) + " F, C2 " +
                 exact(d.c2_farads) + " F; centre " + number(wanted.f0, 6) + " Hz, Q " +
                 number(wanted.q, 6));
    deck += line("* standard parts " + series + " (output out_norm): C1 " + farads(d.standard.set.c1) +
                 " F, C2 " + farads(d.standard.set.c2) + " F, R " + exact(d.standard.set.r_ohms) +
                 " Ohm; centre " + number(made.f0, 6) +
                 " Hz, Q " + number(made.q, 6));
    if (d.gbw_hz)
        deck += line("* amplifiers: single pole, open-loop gain " + number(real_amplifier_gain, 7) +
                     ", gain-bandwidth " + number(*d.gbw_hz, 10) + " Hz (pole at " +
                     number(*d.gbw_hz / real_amplifier_gain, 10) + " Hz)");
    else
        deck += line("* amplifiers: ideal, open-loop gain " + number(spice_amplifier_gain, 7));
    deck += line("* ngspice -b <this file> (or gnucap -b) prints vdb(out) and vdb(out_norm) as a table.");
    deck += line("VIN in 0 DC 0 AC 1");
    deck += line("* exact parts");
    deck += filter_copy("", 1, 1, d.r_ohms, exact(d.c1_farads), exact(d.c2_farads), d.gbw_hz);
    deck += line("* standard parts " + series);
    deck += filter_copy("_norm", 3, 2, d.standard.set.r_ohms, farads(d.standard.set.c1), farads(d.standard.set.c2),
                        d.gbw_hz);
    // No page breaks: one heading over the whole table.
    deck += line(".options nopage");
    deck += line(".print ac vdb(out) vdb(out_norm)");
    deck += line(".ac dec " + std::to_string(points) + " " + number(start, 6) + " " + number(stop, 6));
    deck += line(".end");
    return deck;
}

}  // namespace calc
