#include "nearest_extended.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace calc {

namespace {

constexpr int bias = 16383;
constexpr int max_exponent = 16383;   // unbiased exponent of the largest finite values
constexpr int min_exponent = -16382;  // unbiased exponent of the smallest normal values
// A denormal is its significand times 2^-16445 (the smallest normal exponent less 63 places).
constexpr int denormal_scale = 63 - min_exponent;

// A non-negative integer of any size, 32-bit limbs, lowest first, no leading zero limbs.
class Big {
public:
    bool zero() const { return limbs_.empty(); }

    int bits() const {
        if (limbs_.empty()) return 0;
        return 32 * static_cast<int>(limbs_.size() - 1) + (32 - std::countl_zero(limbs_.back()));
    }

    // this = this * m + add
    void mul_add(std::uint32_t m, std::uint32_t add) {
        std::uint64_t carry = add;
        for (auto& l : limbs_) {
            std::uint64_t v = std::uint64_t{l} * m + carry;
            l = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void mul_pow10(int n) {
        for (; n >= 9; n -= 9) mul_add(1000000000u, 0);
        static constexpr std::uint32_t small[9] = {1, 10, 100, 1000, 10000, 100000, 1000000,
                                                   10000000, 100000000};
        if (n > 0) mul_add(small[n], 0);
    }

    void shift_left(int n) {
        if (zero() || n == 0) return;
        int words = n / 32, rest = n % 32;
        if (rest) {
            std::uint32_t carry = 0;
            for (auto& l : limbs_) {
                std::uint32_t next = l >> (32 - rest);
                l = (l << rest) | carry;
                carry = next;
            }
            if (carry) limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(words), 0u);
    }

    void shift_right_one() {
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0u;
            limbs_[i] = (limbs_[i] >> 1) | high;
        }
        trim();
    }

    // Requires *this >= b.
    void subtract(const Big& b) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t v = std::int64_t{limbs_[i]} - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
            borrow = v < 0;
            limbs_[i] = static_cast<std::uint32_t>(v + (borrow << 32));
        }
        trim();
    }

    friend int compare(const Big& a, const Big& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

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

ExtendedParts infinity(bool negative) { return {negative, 0x7FFF, std::uint64_t{1} << 63}; }

}  // namespace

ExtendedParts nearest_extended(bool negative, std::string_view digits, int exponent10) {
    // Leading zeros carry nothing, trailing ones only move the decimal exponent.
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return {negative, 0, 0};
    digits.remove_prefix(first);
    std::size_t last = digits.find_last_not_of('0');
    exponent10 += static_cast<int>(digits.size() - 1 - last);
    digits = digits.substr(0, last + 1);

    // The value is num / den.
    Big num, den;
    for (std::size_t i = 0; i < digits.size(); i += 9) {
        std::size_t n = std::min<std::size_t>(9, digits.size() - i);
        std::uint32_t chunk = 0, scale = 1;
        for (std::size_t j = 0; j < n; ++j) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i + j] - '0');
            scale *= 10;
        }
        num.mul_add(scale, chunk);
    }
    den.mul_add(1, 1);
    if (exponent10 >= 0) {
        num.mul_pow10(exponent10);
    } else {
        den.mul_pow10(-exponent10);
    }

    // e = floor(log2(num / den)): the bit lengths give it or one more.
    int e = num.bits() - den.bits();
    {
        Big a = num, b = den;
        if (e >= 0) b.shift_left(e); else a.shift_left(-e);
        if (compare(a, b) < 0) --e;
    }
    if (e > max_exponent) return infinity(negative);

    // The significand wanted is num / den * 2^scale, the integer part exact, the rest decides
    // the rounding: 64 bits for a normal value, fewer below the normal range.
    const bool normal = e >= min_exponent;
    const int scale = normal ? 63 - e : denormal_scale;
    Big x = num, y = den;
    if (scale >= 0) x.shift_left(scale); else y.shift_left(-scale);
    std::uint64_t q = divide(x, y);

    // Compare twice the remainder with the divisor: above half rounds up, exactly half rounds
    // to the even significand.
    x.shift_left(1);
    int half = compare(x, y);
    if (half > 0 || (half == 0 && (q & 1))) {
        if (q == ~std::uint64_t{0}) {  // carries into the next binade
            q = std::uint64_t{1} << 63;
            if (++e > max_exponent) return infinity(negative);
        } else {
            ++q;
        }
    }
    if (!normal) {
        // A denormal that rounded up to 2^63 is the smallest normal value.
        return {negative, static_cast<std::uint16_t>((q >> 63) ? 1 : 0), q};
    }
    return {negative, static_cast<std::uint16_t>(e + bias), q};
}

bool less_magnitude(const ExtendedParts& a, const ExtendedParts& b) {
    if (a.biased_exponent != b.biased_exponent) return a.biased_exponent < b.biased_exponent;
    return a.significand < b.significand;
}

}  // namespace calc
