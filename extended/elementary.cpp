#include "elementary.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "bit_cast.h"
#include "wide.h"

namespace extended {

namespace {

using wide::U128;

constexpr U128 add(U128 a, U128 b) {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo), lo};
}

constexpr U128 subtract(U128 a, U128 b) { return {a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo}; }

constexpr U128 shift_left(U128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {a.lo << (n - 64), 0};
    return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

constexpr U128 shift_right(U128 a, int n) {
    if (n == 0) return a;
    if (n >= 128) return {0, 0};
    if (n >= 64) return {0, a.hi >> (n - 64)};
    return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}

constexpr int leading_zeros(U128 a) { return a.hi != 0 ? std::countl_zero(a.hi) : 64 + std::countl_zero(a.lo); }

// ⌊a b / 2^128⌋, exactly.
U128 multiply_high(U128 a, U128 b) {
    const U128 hh = wide::multiply(a.hi, b.hi), hl = wide::multiply(a.hi, b.lo);
    const U128 lh = wide::multiply(a.lo, b.hi), ll = wide::multiply(a.lo, b.lo);
    const U128 middle = add(add({0, hl.lo}, {0, lh.lo}), {0, ll.hi});  // the column at 2^64
    return add(add(hh, {0, hl.hi}), add({0, lh.hi}, {0, middle.hi}));
}

// ⌊a / d⌋ for a small divisor, in 32-bit digits, so that it can make tables at compile time.
constexpr U128 divide_small(U128 a, std::uint32_t d) {
    const std::uint64_t digits[4] = {a.hi >> 32, a.hi & 0xFFFFFFFFu, a.lo >> 32, a.lo & 0xFFFFFFFFu};
    std::uint64_t q[4] = {}, r = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t n = (r << 32) | digits[i];
        q[i] = n / d;
        r = n % d;
    }
    return {(q[0] << 32) | q[1], (q[2] << 32) | q[3]};
}

// A positive number m 2^exponent with 128 bits, m's top bit set: what the functions compute in.
struct Fine {
    U128 m;
    int exponent;
};

Fine normalized(U128 m, int exponent) {
    const int lead = leading_zeros(m);
    return {shift_left(m, lead), exponent - lead};
}

Fine from_integer(std::uint64_t n) { return normalized({0, n}, 0); }

// The product truncated to 128 bits: below the true one by less than 2^-126 of it.
Fine multiply(Fine a, Fine b) {
    const U128 p = multiply_high(a.m, b.m);  // in [2^126, 2^128)
    if (p.hi >> 63) return {p, a.exponent + b.exponent + 128};
    return {shift_left(p, 1), a.exponent + b.exponent + 127};
}

// a + b or, when `difference`, a − b for a > b > 0, the smaller one truncated to the larger
// one's 128 bits.
Fine add(Fine a, Fine b, bool difference) {
    const U128 bm = shift_right(b.m, a.exponent - b.exponent);
    if (difference) return normalized(subtract(a.m, bm), a.exponent);
    const U128 s = add(a.m, bm);
    if (wide::less(s, a.m)) return {{(s.hi >> 1) | (std::uint64_t{1} << 63), (s.lo >> 1) | (s.hi << 63)}, a.exponent + 1};
    return {s, a.exponent};
}

// The constants, each to 128 bits, below the true value by less than 2^-128 of its m: ln 2,
// log10 e = 1 / ln 10 and log2 10.
constexpr Fine ln_2{{0xB17217F7D1CF79ABu, 0xC9E3B39803F2F6AFu}, -128};
constexpr Fine log10_e{{0xDE5BD8A937287195u, 0x355BAAAFAD33DC32u}, -129};
constexpr Fine log2_10{{0xD49A784BCD1B8AFEu, 0x492BF6FF4DAFDB4Cu}, -126};

// ±m 2^exponent to the nearest double, a tie to even, rounded once: at the 53rd bit, or at the
// denormals' last bit below the normal range.
double to_double(bool negative, Fine x) {
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    const int power = x.exponent + 127;  // the value lies in [2^power, 2^(power + 1))
    if (power > 1023) return extended::bit_cast<double>(sign | 0x7FF0000000000000u);
    const int drop = power >= -1022 ? 75 : 75 + (-1022 - power);  // bits below the last kept
    if (drop > 128) return extended::bit_cast<double>(sign);      // below half the least denormal
    // Shifted to keep one bit more than the result: the round bit, the rest gathered in sticky.
    bool sticky = false;
    const U128 with_round_bit = wide::shift_right_sticky(x.m, drop - 1, sticky);
    std::uint64_t kept = with_round_bit.lo >> 1;
    const bool round = (with_round_bit.lo & 1) != 0;
    if (round && (sticky || (kept & 1))) ++kept;
    // A normal value's integer bit lands in the exponent field, so a carry out of the
    // significand moves the exponent on by one, up to the infinity; a denormal rounded up into
    // the integer bit is the least normal value.
    const std::uint64_t bits = power >= -1022 ? (static_cast<std::uint64_t>(power + 1022) << 52) + kept : kept;
    return extended::bit_cast<double>(sign | bits);
}

struct Decomposed {
    std::uint64_t m;  // 53 bits, the top one set
    int exponent;     // the value is m 2^exponent
};

// A finite double above zero, as an integer significand and a power of two.
Decomposed decompose(double x) {
    const auto bits = extended::bit_cast<std::uint64_t>(x);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field != 0) return {fraction | (std::uint64_t{1} << 52), field - 1075};
    const int shift = std::countl_zero(fraction) - 11;
    return {fraction << shift, -1074 - shift};
}

// The series of atanh: P(z) = 1/3 + z/5 + z²/7 + … to 24 terms, coefficients ⌊2^128 / (2k + 3)⌋.
constexpr int atanh_terms = 24;
constexpr std::array<U128, atanh_terms> atanh_coefficients = [] {
    std::array<U128, atanh_terms> c{};
    for (int k = 0; k < atanh_terms; ++k) c[k] = divide_small({~std::uint64_t{0}, ~std::uint64_t{0}}, static_cast<std::uint32_t>(2 * k + 3));
    return c;
}();

// The exponential series, coefficients ⌊2^127 / k!⌋ for k = 0 to 31.
constexpr int exp_terms = 32;
constexpr std::array<U128, exp_terms> exp_coefficients = [] {
    std::array<U128, exp_terms> c{};
    c[0] = {std::uint64_t{1} << 63, 0};
    for (int k = 1; k < exp_terms; ++k) c[k] = divide_small(c[k - 1], static_cast<std::uint32_t>(k));
    return c;
}();

// The constants of atan2, each to 128 bits, below the true value by less than 2^-128 of its
// m: π/2 and atan(k/8) for k = 1 to 7 (atan 1 is π/4).
constexpr Fine pi_2{{0xC90FDAA22168C234u, 0xC4C6628B80DC1CD1u}, -127};
constexpr std::array<Fine, 8> atan_eighths = {{
    {{0, 0}, 0},  // atan 0, never used
    {{0xFEADD4D5617B6E32u, 0xC897989F3E888EF7u}, -131},
    {{0xFADBAFC96406EB15u, 0x6DC79EF5F7A217E5u}, -130},
    {{0xB7B0CA0F26F78473u, 0x8AA32122DCFE4483u}, -129},
    {{0xED63382B0DDA7B45u, 0x6FE445ECBC3A8D03u}, -129},
    {{0x8F005D5EF7F59F9Bu, 0x5C835E1665C43747u}, -128},
    {{0xA4BC7D1934F70924u, 0x19A87F2A457DAC9Eu}, -128},
    {{0xB8053E2BC2319E73u, 0xCB2DA55210A4443Du}, -128},
}};

// a·k for a small k, the product below 2^128.
U128 times_small(U128 a, std::uint32_t k) {
    const U128 low = wide::multiply(a.lo, k);
    return {a.hi * k + low.hi, low.lo};
}

// ⌊n 2^128 / d⌋ for n < d, by long division one bit at a time (the remainder, below d, kept
// in 129 bits: a carry and 128).
U128 fraction_of(U128 n, U128 d) {
    U128 q{0, 0};
    for (int i = 0; i < 128; ++i) {
        const bool carry = (n.hi >> 63) != 0;
        n = shift_left(n, 1);
        q = shift_left(q, 1);
        if (carry || !wide::less(n, d)) {
            n = subtract(n, d);
            q.lo |= 1;
        }
    }
    return q;
}

// atan u for 0 < u ≤ 1/16: u (1 − z P(z)), z = u², P(z) = 1/3 − z/5 + z²/7 − …, in fixed
// point with 128 fraction bits by Horner's rule. Each step's inner part is below the term it
// is taken from (z < 2^-8 and the terms fall), so every step stays above zero.
Fine atan_small(Fine u) {
    const Fine square = multiply(u, u);
    const int point = -128 - square.exponent;
    const U128 z = point >= 128 ? U128{0, 0} : shift_right(square.m, point);
    const int z_zeros = leading_zeros(z);
    const int needed = z_zeros == 128 ? 1 : (128 + z_zeros - 1) / z_zeros;
    const int terms = needed < atanh_terms ? needed : atanh_terms;
    U128 p = atanh_coefficients[terms - 1];
    for (int j = terms - 2; j >= 0; --j) p = subtract(atanh_coefficients[j], multiply_high(p, z));
    const U128 zp = multiply_high(p, z);  // below 2^-9
    if (zp.hi == 0 && zp.lo == 0) return u;
    return multiply(u, {subtract({0, 0}, zp), -128});  // 1 − zP, its top bit set
}

// t = a / b for doubles 0 < a ≤ b, truncated to 128 bits.
Fine quotient(double a, double b) {
    const Decomposed n = decompose(a), d = decompose(b);
    const std::uint64_t nm = n.m << 11, dm = d.m << 11;  // both with their top bit set
    std::uint64_t remainder;
    std::uint64_t first;
    int exponent = n.exponent - d.exponent - 128;
    if (nm >= dm) {
        first = wide::divide(nm >> 1, nm << 63, dm, remainder);
        ++exponent;
    } else {
        first = wide::divide(nm, 0, dm, remainder);
    }
    return {{first, wide::divide(remainder, 0, dm, remainder)}, exponent};
}

// atan t for 0 < t ≤ 1.
Fine atan_of_fraction(Fine t) {
    if (t.exponent <= -132) return atan_small(t);  // t below 1/16
    // t in fixed point with 123 fraction bits (t ≤ 1 leaves 8t + kt below 2^128 there), k the
    // nearest eighth, u = (8t − k)/(8 + kt).
    const U128 fixed = shift_right(t.m, -123 - t.exponent);
    const auto k = static_cast<std::uint32_t>(add(fixed, {std::uint64_t{1} << 55, 0}).hi >> 56);
    const U128 eight_t = shift_left(fixed, 3), k_fixed{std::uint64_t{k} << 59, 0};
    const bool below = wide::less(eight_t, k_fixed);
    const U128 numerator = below ? subtract(k_fixed, eight_t) : subtract(eight_t, k_fixed);
    const U128 denominator = add({std::uint64_t{1} << 62, 0}, times_small(fixed, k));
    const Fine atan_k = k == 8 ? Fine{pi_2.m, pi_2.exponent - 1} : atan_eighths[k];
    if (numerator.hi == 0 && numerator.lo == 0) return atan_k;
    return add(atan_k, atan_small(normalized(fraction_of(numerator, denominator), -128)), below);
}

}  // namespace

double log10_of(double x) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (x != x) return x;
    if (x < 0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0) return -infinity;
    if (x == infinity) return infinity;

    // x = m 2^e with m = mx / 2^k in [1/√2, √2), so that s = (m − 1)/(m + 1) = (mx − 2^k)/(mx + 2^k)
    // is a quotient of integers and |s| ≤ 0.172.
    const Decomposed d = decompose(x);
    constexpr std::uint64_t root_2 = 0x16A09E667F3BCCu;  // ⌊√2 2^52⌋
    const int k = d.m > root_2 ? 53 : 52;
    const int e = d.exponent + k;
    const std::uint64_t unit = std::uint64_t{1} << k;
    const bool m_below_1 = d.m < unit;
    const std::uint64_t numerator = m_below_1 ? unit - d.m : d.m - unit;
    if (numerator == 0 && e == 0) return 0.0;

    Fine ln_m{};  // |ln m|, when m is not 1
    if (numerator != 0) {
        // |s| to 128 bits by long division: numerator and denominator each with their top bit
        // set, the quotient's first 64 bits, then 64 more from the remainder.
        const std::uint64_t denominator = d.m + unit;
        const int nz = std::countl_zero(numerator), dz = std::countl_zero(denominator);
        const std::uint64_t n = numerator << nz, q = denominator << dz;
        std::uint64_t remainder;
        std::uint64_t first;
        int exponent = dz - nz - 128;
        if (n >= q) {
            first = wide::divide(n >> 1, n << 63, q, remainder);
            ++exponent;
        } else {
            first = wide::divide(n, 0, q, remainder);
        }
        const Fine s{{first, wide::divide(remainder, 0, q, remainder)}, exponent};

        // ln m = 2 s (1 + z P(z)) with z = s², in fixed point with 128 fraction bits; the terms
        // beyond z^j with z^j below 2^-128 leave no trace, so only those before are summed.
        const Fine square = multiply(s, s);
        const U128 z = shift_right(square.m, -128 - square.exponent);
        const int z_zeros = leading_zeros(z);
        const int needed = z_zeros == 128 ? 1 : (128 + z_zeros - 1) / z_zeros;
        const int terms = needed < atanh_terms ? needed : atanh_terms;
        U128 p = atanh_coefficients[terms - 1];
        for (int j = terms - 2; j >= 0; --j)
            p = add(atanh_coefficients[j], multiply_high(p, z));
        const U128 zp = multiply_high(p, z);  // below 0.01
        const Fine w{{(std::uint64_t{1} << 63) | (zp.hi >> 1), (zp.lo >> 1) | (zp.hi << 63)}, -127};
        ln_m = multiply(s, w);
        ln_m.exponent += 1;
    }

    // (e ln 2 + ln m) log10 e: e ln 2, when there, is more than twice |ln m|, so the sum
    // keeps its precision.
    bool negative = m_below_1;
    Fine sum = ln_m;
    if (e != 0) {
        const Fine e_ln_2 = multiply(from_integer(static_cast<std::uint64_t>(e < 0 ? -e : e)), ln_2);
        negative = e < 0;
        sum = numerator == 0 ? e_ln_2 : add(e_ln_2, ln_m, m_below_1 != (e < 0));
    }
    return to_double(negative, multiply(sum, log10_e));
}

double exp10_of(double x) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (x != x) return x;
    // 10^309 is above the largest double, 10^-324.5 below half the least denormal.
    if (x > 309) return infinity;
    if (x < -324.5) return 0.0;
    if (x == 0) return 1.0;

    // |x| log2 10 = n + f, f in fixed point with 128 fraction bits.
    const bool negative = x < 0;
    const Decomposed d = decompose(negative ? -x : x);
    const Fine t = multiply(normalized({0, d.m}, d.exponent), log2_10);  // below 2^11
    const int point = -t.exponent;                                       // fraction bits of t.m
    int n = point >= 128 ? 0 : static_cast<int>(shift_right(t.m, point).lo);
    U128 f = point >= 128 ? shift_right(t.m, point - 128) : shift_left(t.m, 128 - point);
    // 10^-|x| = 2^-n 2^-f = 2^(-n-1) 2^(1-f)
    if (negative) {
        n = -n;
        if (f.hi != 0 || f.lo != 0) {
            --n;
            f = subtract({0, 0}, f);
        }
    }

    // 2^f = e^y, y = f ln 2 below ln 2, by Horner's rule on the series in fixed point with 127
    // fraction bits. Every step rounds down, so the sum stays below 2.
    const U128 y = multiply_high(f, ln_2.m);
    U128 h = exp_coefficients[exp_terms - 1];
    for (int j = exp_terms - 2; j >= 0; --j) h = add(exp_coefficients[j], multiply_high(h, y));
    return to_double(false, {h, n - 127});
}

double atan2_of(double y, double x) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (y != y) return y;
    if (x != x) return x;
    const auto y_bits = extended::bit_cast<std::uint64_t>(y), x_bits = extended::bit_cast<std::uint64_t>(x);
    const bool negative = (y_bits >> 63) != 0, left = (x_bits >> 63) != 0;
    const double a = negative ? -y : y, b = left ? -x : x;
    const Fine pi{pi_2.m, pi_2.exponent + 1}, pi_4{pi_2.m, pi_2.exponent - 1};
    if (a == 0) return left ? to_double(negative, pi) : y;
    if (a == infinity && b == infinity) return to_double(negative, left ? add(pi, pi_4, true) : pi_4);
    if (a == infinity || b == 0) return to_double(negative, pi_2);
    if (b == infinity) return left ? to_double(negative, pi) : (negative ? -0.0 : 0.0);

    // The angle in the first quadrant, then reflected into the quadrant of (x, y).
    Fine angle = a == b ? pi_4 : a < b ? atan_of_fraction(quotient(a, b))
                                       : add(pi_2, atan_of_fraction(quotient(b, a)), true);
    if (left) angle = add(pi, angle, true);
    return to_double(negative, angle);
}

}  // namespace extended
