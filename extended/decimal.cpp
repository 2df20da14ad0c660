#include "decimal.h"

#include <algorithm>
#include <bit>
#include <string>

#include "extended/big_integer.h"
#include "extended/rounding.h"

namespace extended {

namespace {

constexpr int bias = Real::exponent_bias;
constexpr int max_exponent = 16383;  // unbiased exponent of the largest finite values

// floor(x / y), known to fit in 64 bits; x is left holding the remainder.
std::uint64_t divide(Big& x, Big y) {
    int shift = x.bits() - y.bits();
    if (shift < 0) return 0;
    y.shift_left(shift);
    std::uint64_t q = 0;
    for (int i = shift; i >= 0; --i) {
        q <<= 1;
        if (compare(x, y) >= 0) {
            x.subtract(y);
            q |= 1;
        }
        y.shift_right_one();
    }
    return q;
}

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 u128;

int bit_length(u128 v) {
    const std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
    if (high) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// digits (at most 19, no leading zero) × 10^exponent10 for |exponent10| <= 19, rounded to 64
// bits, a tie to the even significand.
Real nearest_from_small(bool negative, std::string_view digits, int exponent10) {
    std::uint64_t n = 0;
    for (char c : digits) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    std::uint64_t power = 1;
    for (int i = exponent10 < 0 ? -exponent10 : exponent10; i > 0; --i) power *= 10;
    u128 quotient, remainder, divisor;
    int scale;  // the value is quotient (plus remainder / divisor) × 2^scale
    if (exponent10 >= 0) {
        const u128 whole = static_cast<u128>(n) * power;
        const int drop = bit_length(whole) > 64 ? bit_length(whole) - 64 : 0;
        scale = drop;
        quotient = whole >> drop;
        divisor = static_cast<u128>(1) << drop;
        remainder = whole & (divisor - 1);
    } else {
        // (n << s) / 10^k with s such that the quotient has its top bit at 63.
        int s = 63 + bit_length(power) - bit_length(n);
        divisor = power;
        quotient = (static_cast<u128>(n) << s) / divisor;
        if (bit_length(quotient) < 64) quotient = (static_cast<u128>(n) << ++s) / divisor;
        remainder = (static_cast<u128>(n) << s) - quotient * divisor;
        scale = -s;
    }
    const std::uint64_t q = static_cast<std::uint64_t>(quotient);
    if (bit_length(quotient) < 64) {  // a whole number below 2^64: exact
        const int lead = std::countl_zero(q);
        return Real::from_parts(negative, static_cast<std::uint16_t>(bias + 63 + scale - lead), q << lead);
    }
    const u128 twice = remainder << 1;
    return round_to_nearest(negative, bias + 63 + scale, q, twice >= divisor, remainder != 0 && twice != divisor);
}
#endif

}  // namespace

Real from_decimal(bool negative, std::string_view digits, int exponent10) {
    // Leading zeros carry nothing, trailing ones only move the decimal exponent.
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return Real::from_parts(negative, 0, 0);
    digits.remove_prefix(first);
    std::size_t last = digits.find_last_not_of('0');
    exponent10 += static_cast<int>(digits.size() - 1 - last);
    digits = digits.substr(0, last + 1);

    // Far outside the range the answer needs no arithmetic (and a long run of zeros none of
    // its time): from 10^4933 on infinity, below 10^-4951 zero.
    const long long leading = static_cast<long long>(exponent10) + static_cast<long long>(digits.size()) - 1;
    if (leading > 4932) return Real::infinity(negative);
    if (leading < -4952) return Real::from_parts(negative, 0, 0);
#ifdef __SIZEOF_INT128__
    // The common case, up to 19 digits and a small exponent, in 128-bit integers: the same
    // rounding, without the long division. (Without a 128-bit type, as on i386, the general
    // way below gives the same.)
    if (digits.size() <= 19 && exponent10 >= -19 && exponent10 <= 19) {
        return nearest_from_small(negative, digits, exponent10);
    }
#endif

    // No extended real and no midpoint between two of them has more than about 11,520
    // significant decimal digits. Beyond 12,000 digits only whether the rest is zero can
    // change the rounding, and the rest ends in a non-zero digit here: one '1' in its place
    // stands for all of it, and a line of a million digits costs no more than one of 12,000.
    constexpr std::size_t kept_digits = 12000;
    std::string shortened;
    if (digits.size() > kept_digits) {
        shortened.assign(digits.substr(0, kept_digits));
        shortened += '1';
        exponent10 = static_cast<int>(leading - static_cast<long long>(kept_digits));
        digits = shortened;
    }

    // The value is num / den.
    Big num, den{1};
    for (std::size_t i = 0; i < digits.size(); i += 9) {
        std::size_t n = std::min<std::size_t>(9, digits.size() - i);
        std::uint32_t chunk = 0, scale = 1;
        for (std::size_t j = 0; j < n; ++j) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i + j] - '0');
            scale *= 10;
        }
        num.mul_add(scale, chunk);
    }
    if (exponent10 >= 0) {
        num.mul_pow10(exponent10);
    } else {
        den.mul_pow10(-exponent10);
    }

    // e = floor(log2(num / den)): the bit lengths give it or one more.
    int e = num.bits() - den.bits();
    {
        Big a = num, b = den;
        if (e >= 0) b.shift_left(e);
        else a.shift_left(-e);
        if (compare(a, b) < 0) --e;
    }
    if (e > max_exponent) return Real::infinity(negative);

    // The significand wanted is num / den * 2^scale, its 64 bits exact, the rest decides the
    // rounding (below the normal range too: the rounding denormalizes with all of it in view).
    const int scale = 63 - e;
    Big x = num, y = den;
    if (scale >= 0) x.shift_left(scale);
    else y.shift_left(-scale);
    const std::uint64_t q = divide(x, y);

    // Twice the remainder against the divisor tells where the rest lies against one half.
    x.shift_left(1);
    const int half = compare(x, y);
    return round_to_nearest(negative, e + bias, q, half >= 0, half != 0 && !x.zero());
}

}  // namespace extended
