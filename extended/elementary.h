// log10, 10^x and atan2 for the printed figures and the plot's coordinates, the same bits on
// every machine and C library (the C libraries' own differ in the last digit from one to the
// next).
//
// All three are exactly specified: computed in exact integer arithmetic alone (sums, products and
// quotients of 64- and 128-bit integers), so that nothing depends on the host's floating
// point, and rounded once to the double nearest (a tie to even) the 128-bit result.
// - log10_of: x = m 2^e with m in [1/√2, √2); ln m = 2 atanh s, s = (m − 1)/(m + 1), by its
//   series in s², as many terms as take the tail below 2^-125; then (e ln 2 + ln m) log10 e,
//   with ln 2 and log10 e to 128 bits.
// - exp10_of: x log2 10 = n + f with n an integer and 0 ≤ f < 1; 2^f = e^(f ln 2) by the
//   exponential series to below 2^-126, times 2^n.
// - atan2_of: t = min(|y|, |x|) / max(|y|, |x|) in [0, 1] by long division; below 1/16
//   atan t by its series, else atan t = atan(k/8) + atan u, k = round(8t), u = (8t − k)/(8 + kt)
//   with |u| ≤ 1/16, by the series in u² to below 2^-128, atan(k/8) to 128 bits; then
//   π/2 − atan t where |y| > |x|, π minus that where x < 0, the sign of y.
// The 128-bit results lie within about 2^-117 (10^x), 2^-120 (atan2) and 2^-123 (log10) of
// the true values, relatively; rounded to 53 bits they are the correctly rounded results in every case tested,
// and exact where the true result is a double (log10 of a power of ten, 10^0 to 10^22).
#pragma once

namespace extended {

// log10 x: -inf for ±0, +inf for +inf, a NaN for a NaN or for x below zero.
double log10_of(double x);

// 10^x: +inf above the doubles' range, +0 below the denormals', a NaN for a NaN; denormal
// results are rounded once, at their own last bit.
double exp10_of(double x);

// The angle of the point (x, y) from the positive x axis, radians, in [−π, π], as C's atan2
// defines it at the axes, the zeros and the infinities: ±0 on the positive x axis (the sign of
// y), ±π on the negative one (x = −0 counting as negative), ±π/2 on the y axis; a NaN for a
// NaN.
double atan2_of(double y, double x);

}  // namespace extended
