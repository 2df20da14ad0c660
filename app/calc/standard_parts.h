// The standard set for a design: the parts of an E series chosen together (standard_set.h),
// what the filter does with them, and the rows that show them. Estimates, in double precision.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "band_response.h"
#include "extended/extended.h"
#include "series.h"
#include "standard_set.h"

namespace calc {

// A row of the text: the label right-aligned to the results panel's colon (column 17), then the
// text: "           -3 dB: 8.800 kHz bis 10.00 kHz".
std::string labelled_row(std::string_view label, const std::string& text);

// A capacitance in farads written exactly in pF below 1 nF, in nF below 1 µF, else in µF,
// without trailing zeros: "12 pF", "4.7 nF", "1 µF", "0.000000051 pF".
std::string format_capacitance(const StandardValue& farads);

// A resistance in ohms written exactly in Ω below 1 kΩ, in kΩ below 1 MΩ, else in MΩ:
// "10 Ω", "22.6 kΩ", "1.5 MΩ".
std::string format_resistance(const StandardValue& ohms);

// A resistance with four significant digits, in the unit format_resistance would take:
// "15.00 kΩ".
std::string resistance_text(double ohms);

// What the calculation wanted.
struct ExactDesign {
    double c1_farads = 0, c2_farads = 0;
    double f_hz = 0, q = 0;  // the centre frequency and Q of the calculation
    extended::Real r;        // R asked, ohms
};

// Which parts are standard: the capacitors' series, and R's (nullopt: R stays as asked).
struct PartsChoice {
    Series capacitors = Series::E12;
    std::optional<Series> resistors = Series::E96;
};

// The set and what it gives. The relations of the calculation hold for the parts too: C1·C2 =
// C² and C2 / C1 = 4·Q², with C = 1 / (2π·F·R) the common capacitance, so F = 1 / (2π·R·√(C1·C2))
// and Q = √(C2 / C1) / 2.
struct StandardParts {
    StandardSet set;
    double f = 0, q = 0;  // Hz and the quality factor the parts give
    // Deviations from the wanted figures, in per cent.
    double c1_deviation = 0, c2_deviation = 0, r_deviation = 0, f_deviation = 0, q_deviation = 0;
};

StandardParts standard_parts(const ExactDesign& exact, const PartsChoice& choice);

// The text of the set's R: its value and series, or the R asked.
std::string standard_r_text(const StandardParts& parts, const PartsChoice& choice);

// A deviation in per cent as the rows show it: two decimals and a sign, "+4.61 %".
std::string deviation_text(double per_cent);

// The parts as text rows, UTF-8, labels aligned with the results panel's: a heading with the
// capacitors' series, then C1, C2 and R, centre frequency and Q, each with its deviation,
// then the band_rows of the filter the parts make.
std::vector<std::string> standard_parts_rows(const StandardParts& parts, const PartsChoice& choice);

// What a filter does, as two rows aligned like the others: its -3 dB edges and its gain at the
// centre, "           -3 dB: 8.819 kHz bis 10.02 kHz" and "     Verstärkung: 122.7 (41.78 dB)".
std::vector<std::string> band_rows(const BandFilter& filter);

// A frequency with four significant digits, in Hz below 1 kHz, else in kHz: "999.9 Hz",
// "1.000 kHz", "10.02 kHz".
std::string frequency_text(double hz);

// x rounded to four significant digits, written without an exponent: "8.842", "3142000".
std::string four_digits(double x);

}  // namespace calc
