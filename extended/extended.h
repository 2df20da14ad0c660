// The extended real: the program's own 80-bit floating-point type, the x87 double-extended
// format (sign, 15-bit exponent biased by 16383, 64-bit significand with an explicit integer
// bit). Its arithmetic gives, bit for bit, what the x87 gives with precision control at 64
// bits, rounding to nearest (ties to even) and every exception masked, so that the figures are
// the same on every machine, whatever the host's long double is.
//
// Special encodings, as the x87 treats them:
// - zero, normal numbers and denormals (exponent 0, integer bit clear) are numbers; results
//   below the normal range are denormalized and then rounded (gradual underflow); a
//   pseudo-denormal (exponent 0, integer bit set) is read as the normal number it equals;
// - infinities are exact; an overflow gives an infinity of the result's sign;
// - a NaN operand gives that NaN, quietened; of two NaNs the larger significand wins; an
//   invalid operation (inf - inf, 0 * inf, 0 / 0, inf / inf, the square root of a number
//   below zero) gives the default NaN, the negative quiet NaN 0xFFFF C000000000000000;
// - the encodings the 387 and later refuse (an unnormal: exponent 1 to 32766 with the integer
//   bit clear; a pseudo-infinity or pseudo-NaN: exponent 32767 with it clear) are invalid
//   operands: arithmetic on them gives the default NaN, and they compare unordered. The
//   settings loader refuses them before any value reaches the program.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <string>

#include "extended/bit_cast.h"

namespace extended {

class Real {
public:
    static constexpr std::uint16_t exponent_bias = 16383;
    static constexpr std::uint16_t max_biased_exponent = 0x7FFF;  // infinities and NaNs
    static constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

    constexpr Real() = default;  // +0

    // The encoding exactly as given; the exponent is taken modulo 2^15.
    static constexpr Real from_parts(bool negative, std::uint16_t biased_exponent,
                                     std::uint64_t significand) {
        Real x;
        x.sign_exponent_ = static_cast<std::uint16_t>((negative ? 0x8000u : 0u) |
                                                      (biased_exponent & 0x7FFFu));
        x.significand_ = significand;
        return x;
    }

    // The special values by name, as std::numeric_limits gives them for the x87's long double.
    static constexpr Real infinity(bool negative = false) {
        return from_parts(negative, max_biased_exponent, integer_bit);
    }
    static constexpr Real quiet_nan() {
        return from_parts(false, max_biased_exponent, integer_bit | integer_bit >> 1);
    }
    static constexpr Real largest() { return from_parts(false, max_biased_exponent - 1, ~std::uint64_t{0}); }
    static constexpr Real smallest_denormal() { return from_parts(false, 0, 1); }

    constexpr bool negative() const { return (sign_exponent_ & 0x8000u) != 0; }
    constexpr std::uint16_t biased_exponent() const {
        return static_cast<std::uint16_t>(sign_exponent_ & 0x7FFFu);
    }
    constexpr std::uint64_t significand() const { return significand_; }

    constexpr bool is_nan() const {
        return biased_exponent() == max_biased_exponent && (significand_ << 1) != 0;
    }
    constexpr bool is_infinite() const {
        return biased_exponent() == max_biased_exponent && significand_ == integer_bit;
    }
    constexpr bool is_zero() const { return biased_exponent() == 0 && significand_ == 0; }
    // One the 387 and later refuse as an operand: the integer bit clear with a biased exponent
    // of 1 to 32767 (an unnormal, a pseudo-infinity or a pseudo-NaN).
    constexpr bool is_invalid_encoding() const {
        return biased_exponent() != 0 && (significand_ & integer_bit) == 0;
    }

    // Exact: every float, double and 64-bit integer has an extended real of the same value
    // (a signalling NaN is quietened, as loading it onto the x87 does).
    static constexpr Real from_float(float f);
    static constexpr Real from_double(double d);
    static constexpr Real from_int(std::int64_t n);

    // The nearest double, a tie to the even one, subnormal ones included (infinity beyond the
    // largest, a quiet NaN for any NaN or invalid encoding); for estimates and messages, never
    // for the figures.
    double to_double() const;

    // The 10-byte form of the settings file: significand in bytes 0-7, then the sign and
    // exponent word, each lowest byte first; the bits unchanged, whatever they encode.
    std::array<unsigned char, 10> bytes() const;
    static Real from_bytes(const std::array<unsigned char, 10>& b);

    friend Real operator+(Real a, Real b);
    friend Real operator-(Real a, Real b);
    friend Real operator*(Real a, Real b);
    friend Real operator/(Real a, Real b);
    // Flips the sign bit only, as FCHS does, NaNs included.
    friend constexpr Real operator-(Real a) {
        a.sign_exponent_ ^= 0x8000u;
        return a;
    }

    // Ordered comparisons by value: -0 == +0; a NaN or an invalid encoding is unordered with
    // everything, itself included (== false, != true, <, <=, >, >= false).
    friend bool operator==(Real a, Real b);
    friend std::partial_ordering operator<=>(Real a, Real b);

private:
    // An IEEE binary value of `fraction_bits` stored fraction bits and exponent bias `bias`,
    // from its fields: exact, as the x87 loads it.
    static constexpr Real from_binary(bool negative, int exponent, std::uint64_t fraction,
                                      int fraction_bits, int bias);

    std::uint64_t significand_ = 0;
    std::uint16_t sign_exponent_ = 0;  // sign in bit 15, biased exponent in bits 0-14
};

// The square root, correctly rounded (nearest, a tie to even) as FSQRT gives it: ±0 gives
// itself, +inf +inf, a NaN that NaN quietened, and a number below zero (-inf too) or an
// invalid encoding the default NaN. Denormal and pseudo-denormal operands are the numbers
// they stand for.
Real sqrt(Real x);

// Truncation toward zero to a 32-bit integer, as FISTP with rounding set to chop: a value out
// of range, an infinity, a NaN or an invalid encoding gives the integer indefinite 0x80000000.
std::int32_t trunc32(Real x);

// Three decimals: the value with the lowest 4 bits of its significand cleared, times 1000 in
// extended precision, rounded to the nearest integer (a tie to the even one), written with a
// minus sign if negative, at least one digit before the point and every digit of its integer
// part, however large. "NAN", "INF" and "-INF" for the special values.
std::string fixed3(Real x);

// ---- the exact conversions, here so that constants can be made at compile time ----

constexpr Real Real::from_binary(bool negative, int exponent, std::uint64_t fraction,
                                 int fraction_bits, int bias) {
    const int max_exponent = 2 * bias + 1;
    const int shift = 63 - fraction_bits;  // the fraction's top bit goes just below the integer bit
    if (exponent == max_exponent) {
        // Infinity keeps its zero fraction; a NaN is quietened with its payload kept.
        std::uint64_t sig = integer_bit | (fraction << shift);
        if (fraction != 0) sig |= integer_bit >> 1;
        return from_parts(negative, max_biased_exponent, sig);
    }
    if (exponent == 0) {
        if (fraction == 0) return from_parts(negative, 0, 0);
        // A denormal is fraction * 2^(1 - bias - fraction_bits); normalized it fits the wider
        // exponent easily.
        int lead = std::countl_zero(fraction);
        return from_parts(negative,
                          static_cast<std::uint16_t>(exponent_bias + 1 - bias - fraction_bits +
                                                     (63 - lead)),
                          fraction << lead);
    }
    return from_parts(negative, static_cast<std::uint16_t>(exponent - bias + exponent_bias),
                      integer_bit | (fraction << shift));
}

constexpr Real Real::from_float(float f) {
    auto bits = extended::bit_cast<std::uint32_t>(f);
    return from_binary((bits >> 31) != 0, static_cast<int>((bits >> 23) & 0xFF), bits & 0x7FFFFFu,
                       23, 127);
}

constexpr Real Real::from_double(double d) {
    auto bits = extended::bit_cast<std::uint64_t>(d);
    return from_binary((bits >> 63) != 0, static_cast<int>((bits >> 52) & 0x7FF),
                       bits & ((std::uint64_t{1} << 52) - 1), 52, 1023);
}

constexpr Real Real::from_int(std::int64_t n) {
    if (n == 0) return Real{};
    bool neg = n < 0;
    // Negated in unsigned arithmetic, so that the most negative value needs no special case.
    std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    int lead = std::countl_zero(mag);
    return from_parts(neg, static_cast<std::uint16_t>(exponent_bias + 63 - lead), mag << lead);
}

}  // namespace extended
