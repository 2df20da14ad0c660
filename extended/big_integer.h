// A non-negative integer of any size, for the few decisions that must be exact: reading a
// decimal number to the nearest extended real, and choosing between two standard values.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace extended {

// 32-bit limbs, lowest first, no leading zero limbs.
class Big {
public:
    Big() = default;
    explicit Big(std::uint64_t v) {
        // Both halves go in unconditionally; trim() then drops the empty ones, so 5 keeps one limb
        // and 0 keeps none.
        limbs_.push_back(static_cast<std::uint32_t>(v));
        limbs_.push_back(static_cast<std::uint32_t>(v >> 32));
        trim();
    }

    // this = this * b
    void multiply(const Big& b) {
        // The product is built apart from both factors, so b may be this same number. A zero
        // factor leaves only zero limbs, which trim() removes.
        std::vector<std::uint32_t> out(limbs_.size() + b.limbs_.size(), 0u);
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
                // Cannot overflow: (2^32-1)^2 + 2(2^32-1) is exactly 2^64-1.
                std::uint64_t v = std::uint64_t{limbs_[i]} * b.limbs_[j] + out[i + j] + carry;
                out[i + j] = static_cast<std::uint32_t>(v);
                carry = v >> 32;
            }
            // No earlier row has reached this limb, so the carry is stored, not added.
            out[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        limbs_ = std::move(out);
        trim();
    }

    // For n = 15 this multiplies once by 5^13 and once by 25.
    void mul_pow5(int n) {
        for (; n >= 13; n -= 13) mul_add(1220703125u, 0);  // 5^13, the largest within 32 bits
        std::uint32_t rest = 1;
        for (; n > 0; --n) rest *= 5;
        if (rest > 1) mul_add(rest, 0);
    }

    bool zero() const { return limbs_.empty(); }

    int bits() const {
        if (limbs_.empty()) return 0;
        // Counts on the top limb being nonzero: 2^32 is held as {0, 1} and gives 32 + 1 = 33.
        return 32 * static_cast<int>(limbs_.size() - 1) + (32 - std::countl_zero(limbs_.back()));
    }

    // this = this * m + add
    void mul_add(std::uint32_t m, std::uint32_t add) {
        // m must not be 0 for a nonzero number, since nothing is trimmed here. Zero has no limbs,
        // so it becomes just `add`.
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
        // Zero must stay without limbs; the insertion below would give it leading zeros.
        if (zero() || n == 0) return;
        int words = n / 32, rest = n % 32;
        // A shift by whole limbs skips this, as l >> 32 would be undefined.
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
            // The next limb is still unshifted here, so its lowest bit can move down; the number's
            // own lowest bit is lost.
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
            // A negative v takes 2^32 from the next limb: {0, 1} minus {1} gives 0xFFFFFFFF, then
            // 0, which is trimmed.
            limbs_[i] = static_cast<std::uint32_t>(v + (borrow << 32));
        }
        trim();
    }

    friend int compare(const Big& a, const Big& b) {
        // More limbs means a larger number only because neither side has leading zeros.
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    // Restores the one form each value has, on which zero(), bits() and compare() rely.
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

}  // namespace extended
