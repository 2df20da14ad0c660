#include "double_text.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "extended/bit_cast.h"

namespace calc {

namespace {

// An unsigned integer of up to 1,280 bits on the stack, enough for any double's significand
// times the power of ten or two that scales it: 2^55 × 10^341 at the smallest, 2^55 × 2^969 at
// the largest.
class Wide {
public:
    explicit Wide(std::uint64_t v) {
        limb_[0] = static_cast<std::uint32_t>(v);
        limb_[1] = static_cast<std::uint32_t>(v >> 32);
        size_ = limb_[1] ? 2 : 1;
    }

    void multiply(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t v = std::uint64_t{limb_[i]} * m + carry;
            limb_[i] = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry) limb_[size_++] = static_cast<std::uint32_t>(carry);
    }

    void multiply_by_power_of_ten(int n) {
        for (; n >= 9; n -= 9) multiply(1000000000u);
        if (n > 0) multiply(power_of_ten(n));
    }

    void shift_left(int n) {
        const int words = n / 32, bits = n % 32;
        if (bits) {
            std::uint32_t carry = 0;
            for (int i = 0; i < size_; ++i) {
                const std::uint32_t next = limb_[i] >> (32 - bits);
                limb_[i] = (limb_[i] << bits) | carry;
                carry = next;
            }
            if (carry) limb_[size_++] = carry;
        }
        if (words) {
            std::memmove(limb_ + words, limb_, sizeof(std::uint32_t) * static_cast<std::size_t>(size_));
            std::memset(limb_, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(words));
            size_ += words;
        }
    }

    // Divides by d and gives the remainder.
    std::uint32_t divide(std::uint32_t d) {
        std::uint64_t rest = 0;
        for (int i = size_; i-- > 0;) {
            const std::uint64_t v = (rest << 32) | limb_[i];
            limb_[i] = static_cast<std::uint32_t>(v / d);
            rest = v % d;
        }
        while (size_ > 1 && limb_[size_ - 1] == 0) --size_;
        return static_cast<std::uint32_t>(rest);
    }

    void shift_right(int n) {
        const int words = n / 32, bits = n % 32;
        if (words >= size_) {
            limb_[0] = 0;
            size_ = 1;
            return;
        }
        if (words) {
            std::memmove(limb_, limb_ + words, sizeof(std::uint32_t) * static_cast<std::size_t>(size_ - words));
            size_ -= words;
        }
        if (bits) {
            for (int i = 0; i < size_; ++i) {
                const std::uint32_t high = i + 1 < size_ ? limb_[i + 1] << (32 - bits) : 0u;
                limb_[i] = (limb_[i] >> bits) | high;
            }
        }
        while (size_ > 1 && limb_[size_ - 1] == 0) --size_;
    }

    // The value, which the caller knows to lie below 2^64.
    std::uint64_t low_bits() const { return limb_[0] | (size_ > 1 ? std::uint64_t{limb_[1]} << 32 : 0u); }

    bool bit(int i) const { return i / 32 < size_ && (limb_[i / 32] >> (i % 32) & 1u); }

    // Whether any of the bits below bit n is set.
    bool any_below(int n) const {
        for (int i = 0; i < n / 32 && i < size_; ++i)
            if (limb_[i]) return true;
        return n % 32 && n / 32 < size_ && (limb_[n / 32] & ((1u << (n % 32)) - 1u));
    }

    bool is_zero() const { return size_ == 1 && limb_[0] == 0; }

    // The decimal digits, leading zeros left out ("0" for zero).
    std::string decimal() const {
        Wide rest = *this;
        std::string text;
        do {
            std::uint32_t chunk = rest.divide(1000000000u);
            for (int i = 0; i < 9; ++i, chunk /= 10) text += static_cast<char>('0' + chunk % 10);
        } while (!rest.is_zero());
        while (text.size() > 1 && text.back() == '0') text.pop_back();
        return std::string(text.rbegin(), text.rend());
    }

    void add_one() {
        for (int i = 0; i < size_; ++i)
            if (++limb_[i] != 0) return;
        limb_[size_++] = 1;
    }

    bool odd() const { return limb_[0] & 1u; }

    static std::uint32_t power_of_ten(int n) {
        std::uint32_t p = 1;
        while (n-- > 0) p *= 10;
        return p;
    }

private:
    std::uint32_t limb_[40] = {};
    int size_ = 1;
};

// m × 2^binary × 10^decimal, split into its integer part (which the caller keeps below 2^64)
// and how its fraction compares with one half.
struct Scaled {
    std::uint64_t whole = 0;
    int fraction_against_half = -1;  // -1 below, 0 exactly, 1 above
    bool exact = true;               // no fraction at all
};

Scaled scale(std::uint64_t m, int binary, int decimal) {
    Wide n(m);
    if (binary > 0) n.shift_left(binary);
    if (decimal > 0) n.multiply_by_power_of_ten(decimal);
    // The divisor 2^a × 10^b, taken one even factor at a time from the lowest place up: each
    // new remainder is the fraction's leading part, the earlier ones only break its ties. The
    // quotient of such a stepwise division is the quotient of the whole.
    Scaled s;
    const int a = binary < 0 ? -binary : 0;
    if (a > 0) {
        const bool half = n.bit(a - 1), below = n.any_below(a - 1);
        s.exact = !half && !below;
        s.fraction_against_half = half ? (below ? 1 : 0) : -1;
        n.shift_right(a);
    }
    for (int b = decimal < 0 ? -decimal : 0; b > 0; b -= 9) {
        const std::uint32_t d = Wide::power_of_ten(b < 9 ? b : 9);
        const std::uint64_t r = n.divide(d);
        s.fraction_against_half = 2 * r > d ? 1 : 2 * r == d ? (s.exact ? 0 : 1)
                                                             : -1;
        s.exact = s.exact && r == 0;
    }
    s.whole = n.low_bits();
    return s;
}

// Where a double's digits start: floor(log10 |x|) or one less, from its binary exponent.
int decimal_exponent_estimate(int binary_exponent) {
    // 78913 / 2^18 lies just below log10(2); the floor is exact within this range.
    return (binary_exponent * 78913) >> 18;
}

struct Parts {
    std::uint64_t significand;  // below 2^53
    int exponent;               // x = significand × 2^exponent
    bool negative;
};

Parts parts_of(double x) {
    const std::uint64_t bits = extended::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) return {fraction, -1074, (bits >> 63) != 0};
    return {fraction | std::uint64_t{1} << 52, biased - 1075, (bits >> 63) != 0};
}

int digit_count(std::uint64_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The place of v's highest set bit; v is not zero.
int leading_bit(std::uint64_t v) { return 63 - std::countl_zero(v); }

std::uint64_t power_of_ten64(int n) {
    std::uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

DecimalDigits shortest_digits(double x) {
    const Parts p = parts_of(x);
    // x = 4·f × 2^(e-2); the doubles beside it lie 4 units away, or 2 below a power of two
    // (where the exponent steps down), and the halfway points between are the boundaries.
    const std::uint64_t four_f = p.significand << 2;
    const bool narrow_below = p.significand == std::uint64_t{1} << 52 && p.exponent > -1074;
    const std::uint64_t below = four_f - (narrow_below ? 1 : 2), above = four_f + 2;
    const int binary = p.exponent - 2;
    // Scaled so that x has 17 to 19 digits before the point: at least as many as it can need.
    const int q = 17 - decimal_exponent_estimate(p.exponent + leading_bit(p.significand));
    const Scaled low = scale(below, binary, q), mid = scale(four_f, binary, q), high = scale(above, binary, q);
    const bool boundaries_read_back = p.significand % 2 == 0;
    const std::uint64_t least = low.whole + (low.exact && boundaries_read_back ? 0 : 1);
    const std::uint64_t most = high.whole - (high.exact && !boundaries_read_back ? 1 : 0);
    // The coarsest step of ten that still has a multiple within [least, most].
    int step = 0;
    std::uint64_t unit = 1;
    while (step < 19 && (most / (unit * 10)) * (unit * 10) >= least) {
        unit *= 10;
        ++step;
    }
    const std::uint64_t down = mid.whole / unit * unit, up = down + unit;
    bool take_up;
    if (down < least) {
        take_up = true;
    } else if (up > most) {
        take_up = false;
    } else {
        // Both read back: the nearer, a tie to the even digit.
        int against;  // x against the midpoint of down and up
        if (unit == 1) {
            against = mid.fraction_against_half;
        } else {
            const std::uint64_t halfway = down + unit / 2;
            against = mid.whole < halfway ? -1 : mid.whole > halfway ? 1
                                                                     : (mid.exact ? 0 : 1);
        }
        take_up = against > 0 || (against == 0 && (down / unit) % 2 == 1);
    }
    DecimalDigits d;
    d.digits = (take_up ? up : down) / unit;
    d.negative = p.negative;
    int place = step - q;  // x ≈ digits × 10^place
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        ++place;
    }
    d.count = digit_count(d.digits);
    d.point = d.count + place;
    return d;
}

DecimalDigits rounded_digits(double x, int count) {
    const Parts p = parts_of(x);
    const int estimate = decimal_exponent_estimate(p.exponent + leading_bit(p.significand));
    int q = count - 1 - estimate;
    Scaled s = scale(p.significand, p.exponent, q);
    if (s.whole >= power_of_ten64(count)) {
        --q;
        s = scale(p.significand, p.exponent, q);
    }
    std::uint64_t digits = s.whole;
    if (s.fraction_against_half > 0 || (s.fraction_against_half == 0 && digits % 2 == 1)) ++digits;
    if (digits == power_of_ten64(count)) {
        digits /= 10;
        --q;
    }
    DecimalDigits d;
    d.digits = digits;
    d.count = count;
    d.point = count - q;
    d.negative = p.negative;
    return d;
}

std::string non_finite_text(double x) {
    const bool negative = extended::bit_cast<std::uint64_t>(x) >> 63;
    return std::string(negative ? "-" : "") + (std::isnan(x) ? "nan" : "inf");
}

std::string fixed_text(double x, int decimals) {
    if (!std::isfinite(x)) return non_finite_text(x);
    const Parts p = parts_of(x);
    // |x| × 10^decimals, of any size, and its fraction against one half.
    Wide n(p.significand);
    if (p.exponent > 0) n.shift_left(p.exponent);
    n.multiply_by_power_of_ten(decimals);
    if (p.exponent < 0) {
        const int a = -p.exponent;
        const bool half = n.bit(a - 1), below = n.any_below(a - 1);
        n.shift_right(a);
        if (half && (below || n.odd())) n.add_one();
    }
    std::string digits = n.decimal();
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string text = p.negative ? "-" : "";
    text.append(digits, 0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        text += '.';
        text.append(digits, digits.size() - static_cast<std::size_t>(decimals));
    }
    return text;
}

std::string general_text(double x, int digits) {
    if (!std::isfinite(x)) return non_finite_text(x);
    if (digits == 0) digits = 1;
    const bool negative = extended::bit_cast<std::uint64_t>(x) >> 63;
    std::string figures(static_cast<std::size_t>(digits), '0');
    int exponent = 0;  // of the first figure
    if (x != 0) {
        const DecimalDigits d = rounded_digits(x, digits);
        std::uint64_t v = d.digits;
        for (int i = digits; i-- > 0; v /= 10) figures[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
        exponent = d.point - 1;
    }
    std::string text = negative ? "-" : "";
    if (exponent >= -4 && exponent < digits) {
        if (exponent >= 0) {
            text.append(figures, 0, static_cast<std::size_t>(exponent) + 1);
            figures.erase(0, static_cast<std::size_t>(exponent) + 1);
        } else {
            text += '0';
            figures.insert(0, static_cast<std::size_t>(-exponent - 1), '0');
        }
        while (!figures.empty() && figures.back() == '0') figures.pop_back();
        if (!figures.empty()) text += '.' + figures;
        return text;
    }
    text += figures[0];
    std::string fraction = figures.substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += '.' + fraction;
    text += exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
}

std::string shortest_text(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    if (x == 0) return "0";
    const DecimalDigits d = shortest_digits(x);
    const std::string digits = std::to_string(d.digits);
    const int n = d.point, k = d.count;
    std::string text = d.negative ? "-" : "";
    if (k <= n && n <= 21) {
        text += digits;
        text.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        text.append(digits, 0, static_cast<std::size_t>(n));
        text += '.';
        text.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-n), '0');
        text += digits;
    } else {
        text += digits[0];
        if (k > 1) {
            text += '.';
            text.append(digits, 1);
        }
        text += 'e';
        text += n - 1 < 0 ? '-' : '+';
        text += std::to_string(n - 1 < 0 ? 1 - n : n - 1);
    }
    return text;
}

}  // namespace calc
