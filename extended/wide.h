// The wide integer steps the arithmetic needs. All are exact integer operations, so the same
// bits come out however they are done: the product uses unsigned __int128 where the compiler
// has it (one instruction on 64-bit targets) and 32-bit halves where it does not (i386); the
// division is long division in 32-bit digits everywhere; the square root starts from a double's
// estimate but is settled by exact products, so the estimate only decides how fast.
#pragma once

#include <cmath>
#include <cstdint>

namespace extended::wide {

struct U128 {
    std::uint64_t hi;
    std::uint64_t lo;
};

// The full 128-bit product from 32-bit halves.
inline U128 multiply_by_halves(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // The middle column cannot overflow: three values below 2^32 each.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

inline U128 multiply(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
    __extension__ typedef unsigned __int128 u128;
    const u128 p = static_cast<u128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    return multiply_by_halves(a, b);
#endif
}

// (hi:lo) / d for a divisor with its top bit set and hi < d, so that the quotient fits in 64
// bits: long division in 32-bit digits (Knuth's algorithm D, two quotient digits).
inline std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                            std::uint64_t& remainder) {
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
    const std::uint64_t u1 = lo >> 32, u0 = lo & 0xFFFFFFFFu;

    std::uint64_t q1 = hi / d1, rhat = hi - q1 * d1;
    while (q1 >= base || q1 * d0 > ((rhat << 32) | u1)) {
        --q1;
        rhat += d1;
        if (rhat >= base) break;
    }
    // Modulo 2^64 the wrapped terms cancel: the true value is below d.
    const std::uint64_t mid = (hi << 32) + u1 - q1 * d;

    std::uint64_t q0 = mid / d1;
    rhat = mid - q0 * d1;
    while (q0 >= base || q0 * d0 > ((rhat << 32) | u0)) {
        --q0;
        rhat += d1;
        if (rhat >= base) break;
    }
    remainder = (mid << 32) + u0 - q0 * d;
    return (q1 << 32) + q0;
}

// a < b for 128-bit values.
inline bool less(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// floor(√n) for n = (hi:lo) in [2^126, 2^128), so that the root has its top bit set, and the
// remainder n − root², which can need 65 bits.
inline std::uint64_t square_root(std::uint64_t hi, std::uint64_t lo, U128& remainder) {
    // Newton's step on n/4, whose root s is below 2^63, from an estimate y kept in [2^62, 2^63)
    // so that n/4 ÷ y, done as (n/2) ÷ 2y, has the normalized divisor and the quotient below
    // 2^64 that the division needs.
    constexpr std::uint64_t low_bound = std::uint64_t{1} << 62, high_bound = (std::uint64_t{1} << 63) - 1;
    const double estimate = std::sqrt(static_cast<double>(hi >> 2)) * 4294967296.0;
    std::uint64_t y = estimate >= 9223372036854775808.0 ? high_bound : static_cast<std::uint64_t>(estimate);
    y = y < low_bound ? low_bound : y;
    std::uint64_t unused;
    const std::uint64_t quotient = divide(hi >> 1, (lo >> 1) | (hi << 63), 2 * y, unused);
    std::uint64_t s = (y >> 1) + (quotient >> 1) + (y & quotient & 1);  // ⌊(y + quotient) / 2⌋
    s = s > high_bound ? high_bound : s;
    // 2s is within a few units of the root; exact squares settle it.
    const U128 n{hi, lo};
    std::uint64_t root = 2 * s;
    while (less(n, multiply(root, root))) --root;
    while (root != ~std::uint64_t{0} && !less(n, multiply(root + 1, root + 1))) ++root;
    const U128 square = multiply(root, root);
    remainder = {hi - square.hi - (lo < square.lo), lo - square.lo};
    return root;
}

// (hi:lo) shifted right by n >= 0 bits; sticky gains whether any bit shifted out was set, so
// that a rounding after it still knows the value was not exact.
constexpr U128 shift_right_sticky(U128 x, int n, bool& sticky) {
    if (n == 0) return x;
    if (n >= 128) {
        sticky = sticky || x.hi != 0 || x.lo != 0;
        return {0, 0};
    }
    if (n >= 64) {
        sticky = sticky || x.lo != 0 || (n > 64 && (x.hi << (128 - n)) != 0);
        return {0, n == 64 ? x.hi : x.hi >> (n - 64)};
    }
    sticky = sticky || (x.lo << (64 - n)) != 0;
    return {x.hi >> n, (x.lo >> n) | (x.hi << (64 - n))};
}

}  // namespace extended::wide
