#include "filter.h"

#include <cstdint>

namespace filter {

namespace {

// The constants enter the arithmetic as single-precision values.
constexpr Real one = Real::from_float(1.0f);
constexpr Real two = Real::from_float(2.0f);
constexpr Real thousand = Real::from_float(1000.0f);
constexpr Real million = Real::from_float(1000000.0f);

}  // namespace

// Each step in this order and grouping, with single-precision constants: together they fix the
// rounding of every figure on screen.
Results compute(Real fu, Real fo, Real r) {
    Results out;
    const Real pi = Real::from_double(calc_pi);
    // The absolute value is taken in 64 bits, so that the indefinite stays non-negative.
    std::int64_t b = extended::trunc32(fo - fu);
    out.B = Real::from_int(b < 0 ? -b : b);
    if (out.B == Real{}) out.B = one;
    // The geometric mean of the cut-offs: a band filter's -3 dB edges lie symmetric about its
    // centre on a logarithmic scale (f1·f2 = F²), so only this centre passes the band asked.
    out.F = extended::sqrt(fu * fo);
    // The quality factor of a band filter: centre frequency over bandwidth, both in hertz.
    out.Q = out.F / out.B;
    // The base capacitance, in microfarads once scaled.
    Real C = one / (((two * pi) * out.F) * r);
    C = C * million;
    out.C1 = C / (two * out.Q);
    out.C2 = (two * C) * out.Q;
    out.C1 = out.C1 * thousand;
    out.C2 = out.C2 * thousand;
    return out;
}

}  // namespace filter
