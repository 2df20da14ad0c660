// extended::bit_cast: std::bit_cast where the library has it, else the compiler's
// __builtin_bit_cast, else (GCC 10 and its library, as on Debian 11) a copy at run time and, for
// the float and double encodings the extended real is made from, exact arithmetic during
// constant evaluation, so that constants still convert at compile time.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#if __has_include(<version>)
#include <version>
#endif
#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif
#if !defined(__cpp_lib_bit_cast) && defined(__has_builtin)
#if __has_builtin(__builtin_bit_cast)
#define QUORVEL_BUILTIN_BIT_CAST 1
#endif
#endif

namespace extended {

// The IEEE binary encoding of a float or double (Bits is the unsigned integer of its size),
// found by arithmetic alone: scaling by two is exact, so the significand and the exponent come
// out exactly. A NaN has no payload arithmetic can see; one gives the quiet NaN of its sign.
template <class Bits, class Float>
constexpr Bits binary_encoding_by_arithmetic(Float x) {
    static_assert(std::numeric_limits<Float>::is_iec559 && sizeof(Bits) == sizeof(Float));
    constexpr int fraction_bits = std::numeric_limits<Float>::digits - 1;
    constexpr int bias = std::numeric_limits<Float>::max_exponent - 1;
    constexpr int sign_shift = static_cast<int>(sizeof(Bits) * CHAR_BIT) - 1;
    constexpr Bits all_exponent = static_cast<Bits>(2 * bias + 1) << fraction_bits;
    // The sign bit itself only where comparison cannot see it (zeros, NaNs): GCC evaluates the
    // builtin at compile time, not every Clang does.
    const bool negative = x < 0 || ((x == 0 || x != x) && __builtin_signbit(x) != 0);
    const Bits sign = negative ? Bits{1} << sign_shift : Bits{0};
    if (x != x) return sign | all_exponent | (Bits{1} << (fraction_bits - 1));
    Float magnitude = negative ? -x : x;
    if (magnitude > std::numeric_limits<Float>::max()) return sign | all_exponent;
    if (magnitude == 0) return sign;
    // magnitude = m * 2^e with 1 <= m < 2, e as low as a normal number's; below that the
    // number is a denormal with the smallest exponent.
    int e = 0;
    while (magnitude >= 2) {
        magnitude /= 2;
        ++e;
    }
    while (magnitude < 1 && e > 1 - bias) {
        magnitude *= 2;
        --e;
    }
    for (int i = 0; i < fraction_bits; ++i) magnitude *= 2;
    const auto significand = static_cast<Bits>(magnitude);  // exact: an integer below 2^(f+1)
    const Bits integer_bit = Bits{1} << fraction_bits;
    if (significand < integer_bit) return sign | significand;  // denormal: exponent field 0
    return sign | (static_cast<Bits>(e + bias) << fraction_bits) | (significand - integer_bit);
}

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#elif defined(QUORVEL_BUILTIN_BIT_CAST)
    return __builtin_bit_cast(To, from);
#else
    if constexpr (std::is_floating_point_v<From> && std::is_unsigned_v<To>) {
        if (std::is_constant_evaluated()) return binary_encoding_by_arithmetic<To>(from);
    }
    To to{};
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

}  // namespace extended
