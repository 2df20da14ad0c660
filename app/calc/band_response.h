// What a bridged-T band filter of given parts does, with an ideal amplifier holding the T's far
// end at virtual earth and the signal entering through C2: the band filter
//     H(s) = -2Q²·s / (s² + s·ω0/Q + ω0²),   ω0 = 2π·F0.
// Estimates in double precision, for the text output, the deck and any plot of the response.
#pragma once

#include "filter/filter.h"

namespace calc {

using filter::calc_pi;

struct BandFilter {
    double f0 = 0;  // centre (resonance) frequency, Hz
    double q = 0;   // quality factor
};

// The filter two equal resistors R and the capacitors C1 (bridging) and C2 (to the junction)
// make: C1·C2 = C² and C2 / C1 = 4·Q² with C = 1 / (2π·F0·R), so
// F0 = 1 / (2π·R·√(C1·C2)) and Q = √(C2 / C1) / 2. Ohms and farads.
BandFilter band_filter_of_parts(double r_ohms, double c1_farads, double c2_farads);

// The −3 dB edges, Hz: f1,2 = F0·(√(1 + 1/(4Q²)) ∓ 1/(2Q)). Their difference is F0 / Q and
// their product F0².
struct BandEdges {
    double lower = 0, upper = 0;
};
BandEdges band_edges(const BandFilter& filter);

// The gain at the centre, |H(jω0)| = 2·Q².
double centre_gain(const BandFilter& filter);

// The gain |H(j2πf)| at a frequency f in Hz.
double gain_at(const BandFilter& filter, double f_hz);

// A gain in decibels, 20·log10(gain).
double decibels(double gain);

}  // namespace calc
