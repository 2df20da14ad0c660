// The hardware witness: the x87's own long double, on the machines that have one. Used only by
// the differential test and the golden-file generator; nothing in the program depends on it.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && \
    __LDBL_MANT_DIG__ == 64
#define QUORVEL_HAVE_X87 1

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "extended/extended.h"

namespace x87 {

inline long double to_hardware(extended::Real x) {
    const auto b = x.bytes();
    long double v = 0;  // padding bytes zero
    std::memcpy(&v, b.data(), b.size());
    return v;
}

inline extended::Real from_hardware(long double v) {
    std::array<unsigned char, 10> b;
    std::memcpy(b.data(), &v, b.size());
    return extended::Real::from_bytes(b);
}

// Precision control 64 bits, round to nearest, every exception masked: what the program's
// arithmetic follows. Linux starts this way on x86-64; it is set again so nothing depends on it.
inline void set_extended_precision() {
    const std::uint16_t control = 0x037F;
    asm volatile("fldcw %0"
                 :
                 : "m"(control));
}

// FISTP with the rounding set to chop, as a C++ conversion may not be trusted out of range.
inline std::int32_t trunc32(long double x) {
    std::uint16_t old;
    asm volatile("fnstcw %0"
                 : "=m"(old));
    const std::uint16_t chop = old | 0x0C00;
    std::int32_t r;
    asm volatile("fldcw %1\n\tfistpl %0\n\tfldcw %2"
                 : "=m"(r)
                 : "m"(chop), "m"(old), "t"(x)
                 : "st");
    return r;
}

// Decimal digits of a non-negative integral long double of any size.
inline std::string integer_digits(long double n) {
    if (n < 18446744073709551616.0L) return std::to_string(static_cast<std::uint64_t>(n));
    int e = 0;
    long double frac = std::frexp(n, &e);
    auto m = static_cast<std::uint64_t>(std::ldexp(frac, 64));
    e -= 64;
    std::vector<std::uint32_t> limbs;
    while (m) {
        limbs.push_back(static_cast<std::uint32_t>(m % 1000000000u));
        m /= 1000000000u;
    }
    for (; e > 0; --e) {
        std::uint32_t carry = 0;
        for (auto& l : limbs) {
            std::uint32_t v = l * 2 + carry;
            carry = v >= 1000000000u;
            l = carry ? v - 1000000000u : v;
        }
        if (carry) limbs.push_back(carry);
    }
    std::string s = std::to_string(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
        std::string part = std::to_string(*it);
        s.append(9 - part.size(), '0');
        s += part;
    }
    return s;
}

// The three-decimal conversion done on the hardware: the long double code the program used
// before it had a type of its own.
inline std::string fixed3(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    bytes[0] &= 0xF0;
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    long double scaled = std::nearbyint(std::fabs(v) * 1000.0f);
    std::string digits =
        std::isinf(scaled) ? integer_digits(std::fabs(v)) + "000" : integer_digits(scaled);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    digits.insert(digits.size() - 3, 1, '.');
    if (v < 0) digits.insert(0, 1, '-');
    return digits;
}

struct Results {
    long double B, F, Q, C1, C2;
};

// FSQRT itself, on an operand loaded as it is (the C library's sqrtl need not be that).
__attribute__((noinline)) inline long double fsqrt(long double a) {
    long double r;
    asm("fsqrt"
        : "=t"(r)
        : "0"(a));
    volatile long double v = r;
    return v;
}

// The calculation in long double, step for step and in the grouping of filter::compute.
inline Results compute(long double FU, long double FO, long double R) {
    Results z;
    long double pi = static_cast<long double>(3.141592653589);
    std::int64_t b = trunc32(FO - FU);
    z.B = static_cast<long double>(b < 0 ? -b : b);
    if (z.B == 0) z.B = 1.0f;
    z.F = fsqrt(FU * FO);
    z.Q = z.F / z.B;
    long double C = 1.0f / (((2.0f * pi) * z.F) * R);
    C = C * 1000000.0f;
    z.C1 = C / (2.0f * z.Q);
    z.C2 = (2.0f * C) * z.Q;
    z.C1 = z.C1 * 1000.0f;
    z.C2 = z.C2 * 1000.0f;
    return z;
}

// The seven figures of the results panel, in the order it shows them, before the three
// decimals.
inline std::array<long double, 7> panel_values(const Results& z) {
    return {z.F / 1000.0f, z.B / 1000.0f, z.Q, z.C1, z.C1 * 1000.0f, z.C2, z.C2 * 1000.0f};
}

// The seven figures of the results panel as it shows them.
inline std::array<std::string, 7> panel_figures(long double FU, long double FO, long double R) {
    const std::array<long double, 7> values = panel_values(compute(FU, FO, R));
    std::array<std::string, 7> figures;
    for (std::size_t i = 0; i < values.size(); ++i) figures[i] = fixed3(values[i]);
    return figures;
}

}  // namespace x87

#endif
