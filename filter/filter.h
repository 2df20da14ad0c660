// The bridged-T band filter: from the two cut-off frequencies and R to the design values.
// Pure arithmetic; showing the results is the program's business.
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

// fu and fo are the lower and upper cut-off frequencies (Hz, in either order), r the resistance
// (ohms).
Results compute(long double fu, long double fo, long double r);

}  // namespace filter
