// Decimal constants for the tests as extended reals, written like long double literals:
// 1234.5_ext is the extended real nearest 1234.5, on every machine. Up to 19 significant
// digits and 10^27 either way the value is exact to the last bit (one correctly rounded
// multiplication or division of two exact operands); beyond, it is only close, which the
// tests need for "huge" and "tiny" alone.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "extended/extended.h"

namespace extended_literal {

// 10^n, exact for n up to 27: 10^n = 2^n 5^n and 5^27 fits in 64 bits.
inline extended::Real power_of_ten(int n) {
    std::int64_t low = 1;
    for (int i = 0; i < n && i < 18; ++i) low *= 10;
    extended::Real p = extended::Real::from_int(low);
    for (int i = 18; i < n; ++i) p = p * extended::Real::from_int(10);
    return p;
}

}  // namespace extended_literal

inline extended::Real operator""_ext(const char* text) {
    using extended::Real;
    std::uint64_t digits = 0;
    int significant = 0, exponent10 = 0;
    bool point = false;
    const char* p = text;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9') throw std::invalid_argument(text);
        if (significant < 19) {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            if (digits != 0) ++significant;
            if (point) --exponent10;
        } else if (!point) {
            ++exponent10;
        }
    }
    if (*p) {
        ++p;
        const bool minus = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int e = 0;
        for (; *p; ++p) e = e * 10 + (*p - '0');
        exponent10 += minus ? -e : e;
    }
    // Below 10^19, so within 64 bits: exact as twice its half plus its last bit.
    Real x = Real::from_int(static_cast<std::int64_t>(digits >> 1)) * Real::from_int(2) +
             Real::from_int(static_cast<std::int64_t>(digits & 1));
    for (; exponent10 > 27; exponent10 -= 27) x = x * extended_literal::power_of_ten(27);
    for (; exponent10 < -27; exponent10 += 27) x = x / extended_literal::power_of_ten(27);
    return exponent10 >= 0 ? x * extended_literal::power_of_ten(exponent10)
                           : x / extended_literal::power_of_ten(-exponent10);
}

namespace extended {

// How GoogleTest shows an extended real: its value and its exact bits.
inline void PrintTo(Real x, std::ostream* os) {
    char bits[40];
    std::snprintf(bits, sizeof bits, " (%c%04X:%016" PRIX64 ")", x.negative() ? '-' : '+',
                  x.biased_exponent(), x.significand());
    *os << x.to_double() << bits;
}

}  // namespace extended
