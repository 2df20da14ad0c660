// The bridged-T band filter: from the two cut-off frequencies and R to the design values, and
// the results panel that shows them.
#pragma once

#include "extended/extended.h"

namespace filter {

using extended::Real;

struct Results {
    Real B;   // bandwidth, Hz, a whole number and at least 1
    Real F;   // centre frequency, Hz
    Real Q;   // quality factor
    Real C1;  // bridging capacitor, nF
    Real C2;  // shunt capacitor, nF
};

Results compute(Real FU, Real FO, Real R);

// Computes and prints the results panel in rows 17 to 25 (leaves that window, foreground 0).
void Berech(Real FU, Real FO, Real R);

}  // namespace filter
