// The two wide integer steps the arithmetic needs, in plain 64-bit operations: unsigned
// __int128 is missing on 32-bit targets, and one code path everywhere means what is tested
// is what runs.
#pragma once

#include <cstdint>

namespace extended::wide {

struct U128 {
    std::uint64_t hi;
    std::uint64_t lo;
};

// The full 128-bit product.
inline U128 multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // The middle column cannot overflow: three values below 2^32 each.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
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

}  // namespace extended::wide
