// Decimal numbers to the 80-bit extended real, rounded exactly: the nearest value, a tie to the
// even significand, whatever the number of digits. Own big-integer arithmetic, so the result is
// the same on every machine, whatever its long double.
#pragma once

#include <cstdint>
#include <string_view>

namespace calc {

// An extended real by its fields: sign, 15-bit biased exponent (bias 16383), 64-bit significand
// with its explicit integer bit at the top.
struct ExtendedParts {
    bool negative = false;
    std::uint16_t biased_exponent = 0;
    std::uint64_t significand = 0;
    bool operator==(const ExtendedParts&) const = default;
};

// ±digits × 10^exponent10, with `digits` a string of '0' to '9' (may be empty: zero). Beyond the
// largest finite value the result is infinity, below the normal range a denormal or zero, as
// rounding to nearest gives them.
ExtendedParts nearest_extended(bool negative, std::string_view digits, int exponent10);

// For finite values of the same sign and not negative: a < b.
bool less_magnitude(const ExtendedParts& a, const ExtendedParts& b);

}  // namespace calc
