// Capacitors one can buy: the nearest values of an E series (IEC 60063) to the two capacitors
// of the calculation, and what the filter does with them. Estimates, in double precision.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "band_response.h"
#include "extended/extended.h"

namespace calc {

enum class Series {
    E6,
    E12,
    E24,
    E48,
    E96
};

// "E12" or "e12" and so on; nullopt for anything else.
std::optional<Series> series_named(std::string_view name);
std::string_view series_name(Series s);

// One decade of the series in ascending order: two digits (10 to 82) for E6 to E24, three
// (100 to 976) for E48 and E96.
std::span<const int> series_values(Series s);

// A standard value, digits × 10^exponent10 farads (or whatever unit the caller measures in).
struct StandardValue {
    int digits = 0;
    int exponent10 = 0;
    double value() const;
    bool operator==(const StandardValue&) const = default;
};

// The series value nearest on a logarithmic scale to x > 0, a value in units of 10^unit_exponent10
// farads (-9: nanofarads). Decided exactly from x's own bits: x lies nearer b than a exactly
// when x² > a·b, else a. No two neighbours of a series make a·b a square, so no x lies exactly
// on the boundary. The result is in farads.
StandardValue nearest_standard(extended::Real x, int unit_exponent10, Series s);

// A capacitance in farads written exactly in pF below 1 nF, in nF below 1 µF, else in µF,
// without trailing zeros: "12 pF", "4.7 nF", "1 µF", "0.000000051 pF".
std::string format_capacitance(const StandardValue& farads);

// What the calculation wanted and what the nearest parts give with the same R. The relations
// of the calculation hold for the parts too: C1·C2 = C² and C2 / C1 = 4·Q², with C =
// 1 / (2π·F·R) the common capacitance, so F = 1 / (2π·R·√(C1·C2)) and Q = √(C2 / C1) / 2.
struct StandardParts {
    StandardValue c1, c2;  // farads
    double f = 0, q = 0;   // Hz and the quality factor the parts give
    // Deviations from the wanted figures, in per cent.
    double c1_deviation = 0, c2_deviation = 0, f_deviation = 0, q_deviation = 0;
};

// The parts for the calculated C1 and C2 in nanofarads, as the results panel shows them; the
// estimates compare with the calculated F (Hz) and Q.
StandardParts standard_parts(extended::Real c1_nf, extended::Real c2_nf, double f_hz, double q,
                             double r_ohms, Series s);

// A deviation in per cent as the rows show it: two decimals and a sign, "+4.61 %".
std::string deviation_text(double per_cent);

// The parts as text rows, UTF-8, labels aligned with the results panel's: a heading with the
// series, then C1, C2, centre frequency and Q, each with its deviation, then the band_rows of
// the filter the parts make.
std::vector<std::string> standard_parts_rows(const StandardParts& parts, Series s);

// What a filter does, as two rows aligned like the others: its -3 dB edges and its gain at the
// centre, "           -3 dB: 8.819 kHz bis 10.02 kHz" and "     Verstärkung: 122.7 (41.78 dB)".
std::vector<std::string> band_rows(const BandFilter& filter);

// A frequency with four significant digits, in Hz below 1 kHz, else in kHz: "999.9 Hz",
// "1.000 kHz", "10.02 kHz".
std::string frequency_text(double hz);

// x rounded to four significant digits, written without an exponent: "8.842", "3142000".
std::string four_digits(double x);

}  // namespace calc
