#include "filter.h"

#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the results depend on the x87 80-bit extended real as long double");

namespace filter {

std::int32_t trunc32(long double x) {
    if (!(x > -2147483649.0L && x < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

Results compute(long double FU, long double FO, long double R) {
    Results z;
    long double pi = static_cast<long double>(3.141592653589);
    // The absolute value is taken in 64 bits, so that the indefinite stays non-negative.
    std::int64_t b = trunc32(FO - FU);
    z.B = static_cast<long double>(b < 0 ? -b : b);
    if (z.B == 0) z.B = 1.0f;
    z.F = (FU + FO) / 2.0f;
    z.Q = ((2.0f * pi) * z.F) / z.B;
    long double C = 1.0f / (((2.0f * pi) * z.F) * R);
    C = C * 1000000.0f;
    z.C1 = C / (2.0f * z.Q);
    z.C2 = (2.0f * C) * z.Q;
    z.C1 = z.C1 * 1000.0f;
    z.C2 = z.C2 * 1000.0f;
    return z;
}

}  // namespace filter
