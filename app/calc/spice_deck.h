// The design as a SPICE deck, to check in a circuit simulator what the parts do: the
// bridged-T in the feedback of an ideal amplifier, once with the exact parts and once with the
// standard ones, under an AC analysis. Plain SPICE (no simulator's extensions), ASCII only.
#pragma once

#include <optional>
#include <string>

#include "standard_parts.h"

namespace calc {

struct SpiceDesign {
    double fu_hz = 0, fo_hz = 0, r_ohms = 0;  // the values asked for
    double c1_farads = 0, c2_farads = 0;      // the exact parts
    StandardParts standard;                   // the standard set
    Series series = Series::E12;
    // Unset: ideal amplifiers. Set: single-pole ones of this gain-bandwidth product, Hz, and the
    // open-loop gain real_amplifier_gain (amplifier.h), in both copies.
    std::optional<double> gbw_hz;
};

// The amplifier's open-loop gain in the deck. The filter's gain at the centre is 2·Q²; the loop
// holds it only while that stays well below this.
inline constexpr double spice_amplifier_gain = 1e6;

// A single-pole amplifier is written as a voltage source of the open-loop gain driving an R–C
// lag with its pole at gbw / gain, buffered by a source of gain 1: elements both simulators
// read.
//
// Nodes: `in` the signal (an AC source of 1 V to ground), `out` the exact filter's output,
// `out_norm` the standard parts' one. The analysis runs logarithmically over whole decades,
// from the power of ten at or below a tenth of the lower -3 dB edge of either filter to the one
// above ten times the upper one, with enough points per decade to resolve the band, and
// prints the gain of both outputs in dB. ngspice and gnucap read it as it is and print the same
// table: the deck keeps to what both read.
std::string spice_deck(const SpiceDesign& design);

}  // namespace calc
