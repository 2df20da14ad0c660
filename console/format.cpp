#include "format.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace console {
namespace {

// Decimal digits of a non-negative integral extended real of any size.
std::string integer_digits(long double n) {
    if (n < 18446744073709551616.0L) return std::to_string(static_cast<std::uint64_t>(n));
    // n = m * 2^e with a 64-bit m: double m in base-10^9 limbs e times.
    int e = 0;
    long double frac = std::frexp(n, &e);  // n = frac * 2^e, frac in [0.5, 1)
    auto m = static_cast<std::uint64_t>(std::ldexp(frac, 64));
    e -= 64;
    std::vector<std::uint32_t> limbs;  // least significant first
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

}  // namespace

std::string fixed3(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    bytes[0] &= 0xF0;  // significand bits 0-3 are byte 0's low nibble
    long double v;
    std::memcpy(&v, bytes, sizeof v);

    long double scaled = std::nearbyint(std::fabs(v) * 1000.0f);
    // Only near the top of the range does the product overflow; the value is whole there.
    std::string digits =
        std::isinf(scaled) ? integer_digits(std::fabs(v)) + "000" : integer_digits(scaled);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    digits.insert(digits.size() - 3, 1, '.');
    if (v < 0) digits.insert(0, 1, '-');
    return digits;
}

}  // namespace console
