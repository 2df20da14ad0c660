#include "filter.h"

#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the results depend on the x87 80-bit extended real as long double");

namespace filter {

std::int32_t trunc32(long double x) {
    if (!(x > -2147483649.0L && x < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// Each step in this order and grouping, with single-precision constants: together they fix the
// rounding of every figure on screen.
Results compute(long double fu, long double fo, long double r) {
    Results out;
    // Not pi to full precision: the figures on screen follow from this double's value.
    long double pi = static_cast<long double>(3.141592653589);
    // The absolute value is taken in 64 bits, so that the indefinite stays non-negative.
    std::int64_t b = trunc32(fo - fu);
    out.B = static_cast<long double>(b < 0 ? -b : b);
    if (out.B == 0) out.B = 1.0f;
    out.F = (fu + fo) / 2.0f;
    out.Q = ((2.0f * pi) * out.F) / out.B;
    // The base capacitance, in microfarads once scaled.
    long double C = 1.0f / (((2.0f * pi) * out.F) * r);
    C = C * 1000000.0f;
    out.C1 = C / (2.0f * out.Q);
    out.C2 = (2.0f * C) * out.Q;
    out.C1 = out.C1 * 1000.0f;
    out.C2 = out.C2 * 1000.0f;
    return out;
}

}  // namespace filter
