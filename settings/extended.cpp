#include "extended.h"

#include <bit>
#include <cstring>
#include <limits>

// The one place that knows the host's long double: on x86-64 it is the x87 80-bit extended
// real, little-endian, its significand in the first 8 bytes and the sign and exponent word in
// the next 2, the rest padding. Anywhere else this file must be written anew, rather than
// compile into something that reads other bits.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::endian::native == std::endian::little && sizeof(long double) >= 10,
              "the settings file holds x87 80-bit extended reals as the host's long double");

namespace settings {

namespace {

struct Parts {
    std::uint64_t significand;    // integer bit at the top
    std::uint16_t sign_exponent;  // sign in bit 15, biased exponent in bits 0-14
};

Parts host_parts(long double x) {
    unsigned char m[sizeof(long double)];
    std::memcpy(m, &x, sizeof x);
    std::uint64_t s;
    std::uint16_t e;
    std::memcpy(&s, m, 8);
    std::memcpy(&e, m + 8, 2);
    return {s, e};
}

long double host_value(Parts p) {
    unsigned char m[sizeof(long double)] = {};
    std::memcpy(m, &p.significand, 8);
    std::memcpy(m + 8, &p.sign_exponent, 2);
    long double x;
    std::memcpy(&x, m, sizeof x);
    return x;
}

// The file's byte order, spelled out so that it does not hang on the host's.
Parts file_parts(const ExtendedBytes& b) {
    Parts p{0, 0};
    for (int i = 0; i < 8; ++i) p.significand |= std::uint64_t{b[i]} << (8 * i);
    p.sign_exponent = static_cast<std::uint16_t>(b[8] | (b[9] << 8));
    return p;
}

ExtendedBytes file_bytes(Parts p) {
    ExtendedBytes b{};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(p.significand >> (8 * i));
    b[8] = static_cast<unsigned char>(p.sign_exponent);
    b[9] = static_cast<unsigned char>(p.sign_exponent >> 8);
    return b;
}

}  // namespace

ExtendedBytes encode_extended(long double x) { return file_bytes(host_parts(x)); }

long double decode_extended(const ExtendedBytes& b) { return host_value(file_parts(b)); }

bool well_formed(const ExtendedBytes& b) {
    Parts p = file_parts(b);
    bool integer_bit = (p.significand >> 63) != 0;
    return (p.sign_exponent & 0x7FFF) == 0 || integer_bit;
}

}  // namespace settings
