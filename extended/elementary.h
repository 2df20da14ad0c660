// log10 and 10^x for the printed figures, the same bits on every machine and C library (the
// C libraries' own differ in the last digit from one to the next).
//
// Both are exactly specified: computed in exact integer arithmetic alone (sums, products and
// quotients of 64- and 128-bit integers), so that nothing depends on the host's floating
// point, and rounded once to the double nearest (a tie to even) the 128-bit result.
// - log10_of: x = m 2^e with m in [1/√2, √2); ln m = 2 atanh s, s = (m − 1)/(m + 1), by its
//   series in s², as many terms as take the tail below 2^-125; then (e ln 2 + ln m) log10 e,
//   with ln 2 and log10 e to 128 bits.
// - exp10_of: x log2 10 = n + f with n an integer and 0 ≤ f < 1; 2^f = e^(f ln 2) by the
//   exponential series to below 2^-126, times 2^n.
// The 128-bit results lie within about 2^-117 (10^x) and 2^-123 (log10) of the true values,
// relatively; rounded to 53 bits they are the correctly rounded results in every case tested,
// and exact where the true result is a double (log10 of a power of ten, 10^0 to 10^22).
#pragma once

namespace extended {

// log10 x: -inf for ±0, +inf for +inf, a NaN for a NaN or for x below zero.
double log10_of(double x);

// 10^x: +inf above the doubles' range, +0 below the denormals', a NaN for a NaN; denormal
// results are rounded once, at their own last bit.
double exp10_of(double x);

}  // namespace extended
