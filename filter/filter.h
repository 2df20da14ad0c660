// The bridged-T band filter: from the two cut-off frequencies and R to the design values.
// Pure arithmetic; showing the results is the program's business.
#pragma once

#include "extended/extended.h"

namespace filter {

using extended::Real;

// The calculation's π. Not π to full precision: the figures on screen follow from this
// double's value, and whatever checks them by the same formulas takes it from here, so that
// parts equal to the wanted values give no deviation.
inline constexpr double calc_pi = 3.141592653589;

struct Results {
    Real B;   // bandwidth, Hz, a whole number and at least 1
    Real F;   // centre frequency, Hz
    Real Q;   // quality factor
    Real C1;  // bridging capacitor, nF
    Real C2;  // shunt capacitor, nF
};

// fu and fo are the lower and upper cut-off frequencies (Hz, in either order), r the resistance
// (ohms).
Results compute(Real fu, Real fo, Real r);

}  // namespace filter
