// The three-decimal conversion of the screen's value fields and results panel.
#include <cstdint>
#include <string>
#include <vector>

#include "extended.h"

namespace extended {

namespace {

// A non-negative whole number m * 2^shift; any extended real's integer part fits.
struct Whole {
    std::uint64_t m;
    int shift;
};

// Nearest whole number, a tie to the even one, of a finite non-negative value.
Whole round_to_whole(Real y) {
    if (y.is_zero()) return {0, 0};
    std::uint64_t m = y.significand();
    int e = y.biased_exponent();
    if (e == 0) return {0, 0};                  // denormals are far below one half
    const int power = e - Real::exponent_bias;  // y in [2^power, 2^(power+1))
    if (power >= 63) return {m, power - 63};
    const int drop = 63 - power;                          // fraction bits below the point
    if (drop > 64) return {0, 0};                         // below one half
    if (drop == 64) return {(m << 1) != 0 ? 1u : 0u, 0};  // in [0.5, 1): a tie goes to 0
    const std::uint64_t whole = m >> drop;
    const std::uint64_t fraction = m << (64 - drop);
    const bool round = (fraction >> 63) != 0, sticky = (fraction << 1) != 0;
    return {whole + (round && (sticky || (whole & 1)) ? 1 : 0), 0};
}

std::string decimal(Whole n) {
    if (n.shift == 0) return std::to_string(n.m);
    constexpr std::uint32_t limb_base = 1000000000u;
    std::vector<std::uint32_t> limbs;  // base 10^9, least significant first
    for (std::uint64_t m = n.m; m != 0; m /= limb_base)
        limbs.push_back(static_cast<std::uint32_t>(m % limb_base));
    // Doubling in steps of up to 29 bits keeps each limb's product within 64 bits.
    for (int left = n.shift; left > 0;) {
        const int step = left < 29 ? left : 29;
        left -= step;
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t v = (std::uint64_t{limb} << step) + carry;
            limb = static_cast<std::uint32_t>(v % limb_base);
            carry = v / limb_base;
        }
        for (; carry != 0; carry /= limb_base)
            limbs.push_back(static_cast<std::uint32_t>(carry % limb_base));
    }
    std::string s = std::to_string(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
        const std::string part = std::to_string(*it);
        s.append(9 - part.size(), '0');
        s += part;
    }
    return s;
}

// Thousandths in decimal digits to the three-decimal text.
std::string with_point(std::string digits, bool negative) {
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    digits.insert(digits.size() - 3, 1, '.');
    if (negative) digits.insert(0, 1, '-');
    return digits;
}

}  // namespace

std::string fixed3(Real x) {
    if (x.is_nan() || x.is_invalid_encoding()) return "NAN";
    if (x.is_infinite()) return x.negative() ? "-INF" : "INF";

    // The lowest four significand bits take no part in the conversion.
    const Real magnitude =
        Real::from_parts(false, x.biased_exponent(), x.significand() & ~std::uint64_t{0xF});
    constexpr Real thousand = Real::from_float(1000.0f);
    const Real scaled = magnitude * thousand;
    const bool negative = x.negative() && !magnitude.is_zero();
    // Only near the top of the range does the product overflow; the value is whole there.
    if (scaled.is_infinite()) return with_point(decimal(round_to_whole(magnitude)) + "000", negative);
    const Whole n = round_to_whole(scaled);
    if (n.shift != 0) return with_point(decimal(n), negative);

    // Below 2^64 thousandths, the common case, written straight from the back.
    char text[32];
    char* p = text + sizeof text;
    std::uint64_t v = n.m;
    for (int i = 0; i < 3; ++i, v /= 10) *--p = static_cast<char>('0' + v % 10);
    *--p = '.';
    do *--p = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    if (negative) *--p = '-';
    return std::string(p, text + sizeof text);
}

}  // namespace extended
