// The bridged-T band filter: from the two cut-off frequencies and R to the design values, and
// the results panel that shows them.
#pragma once

#include <cstdint>

namespace filter {

struct Results {
    long double B;   // bandwidth, Hz, a whole number and at least 1
    long double F;   // centre frequency, Hz
    long double Q;   // quality factor
    long double C1;  // bridging capacitor, nF
    long double C2;  // shunt capacitor, nF
};

// Truncation toward zero to a 32-bit integer as the x87 does it: a value out of range, or NaN,
// gives the integer indefinite 0x80000000.
std::int32_t trunc32(long double x);

Results compute(long double FU, long double FO, long double R);

// Computes and prints the results panel in rows 17 to 25 (leaves that window, foreground 0).
void Berech(long double FU, long double FO, long double R);

}  // namespace filter
