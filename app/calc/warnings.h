// What a design asks that a builder should hear of: parts that board strays or their size
// make doubtful, a bandwidth taken larger than asked, an amplifier hard to find, a filter that
// attenuates even at its centre. Each with a stable code for scripts and a German line that
// says what to do.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

enum class Warning {
    c1_below_10pf,
    c1_above_10uf,
    c2_below_10pf,
    c2_above_10uf,
    bandwidth_forced_1hz,
    centre_gain_below_1,
    gbw_above_100mhz,
    gbw_unreachable,
    part_c1_below_10pf,
    part_c1_above_10uf,
    part_c2_below_10pf,
    part_c2_above_10uf,
    part_gbw_above_100mhz,
    part_gbw_unreachable,
};

// What the warnings are judged on, for the exact parts and for the standard set.
struct WarningFacts {
    double c1_farads = 0, c2_farads = 0;            // the exact parts
    double part_c1_farads = 0, part_c2_farads = 0;  // the standard set
    bool bandwidth_forced = false;                  // the cut-offs less than 1 Hz apart, the bandwidth taken as 1 Hz
    double centre_gain = 0;                         // of the exact parts, 2Q²
    std::optional<double> gbw_hz, part_gbw_hz;      // the amplifier each needs; nullopt: none will do
};

// The warnings that apply, in the order of the enumeration.
std::vector<Warning> warnings_of(const WarningFacts& facts);

// "c1_below_10pf" and so on: the enumerator's own name.
std::string_view warning_code(Warning w);

// Whether the warning concerns the standard set (the text shows it after the set's rows)
// rather than the exact design.
bool about_standard_set(Warning w);

// The German line, labelled like the other rows: "         Warnung: C1 unter 10 pF ...".
std::string warning_row(Warning w);

}  // namespace calc
