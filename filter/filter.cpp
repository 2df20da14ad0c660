#include "filter.h"

#include <cstdint>

namespace filter {

namespace {

// The constants enter the arithmetic as single-precision values, pi as the double's.
constexpr Real one = Real::from_float(1.0f);
constexpr Real two = Real::from_float(2.0f);
constexpr Real thousand = Real::from_float(1000.0f);
constexpr Real million = Real::from_float(1000000.0f);

}  // namespace

Results compute(Real FU, Real FO, Real R) {
    Results z;
    const Real pi = Real::from_double(3.141592653589);
    // The absolute value is taken in 64 bits, so that the indefinite stays non-negative.
    std::int64_t b = extended::trunc32(FO - FU);
    z.B = Real::from_int(b < 0 ? -b : b);
    if (z.B == Real{}) z.B = one;
    z.F = (FU + FO) / two;
    z.Q = ((two * pi) * z.F) / z.B;
    Real C = one / (((two * pi) * z.F) * R);
    C = C * million;
    z.C1 = C / (two * z.Q);
    z.C2 = (two * C) * z.Q;
    z.C1 = z.C1 * thousand;
    z.C2 = z.C2 * thousand;
    return z;
}

}  // namespace filter
