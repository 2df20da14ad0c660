#include "extended.h"

#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "rounding.h"
#include "wide.h"

namespace extended {

namespace {

constexpr int bias = Real::exponent_bias;
constexpr int top_exponent = Real::max_biased_exponent;
constexpr std::uint64_t integer_bit = Real::integer_bit;
constexpr std::uint64_t quiet_bit = integer_bit >> 1;

// The x87's answer to an invalid operation.
constexpr Real default_nan = Real::from_parts(true, top_exponent, integer_bit | quiet_bit);

enum class Kind {
    zero,
    finite,
    infinite,
    nan,
    invalid
};

// A value taken apart for arithmetic: for a finite non-zero one, m has its top bit set and the
// value is m * 2^(exponent - bias - 63); exponent may lie below 1 (a normalized denormal).
struct Unpacked {
    Kind kind;
    bool negative;
    int exponent;
    std::uint64_t m;
};

Unpacked unpack(Real x) {
    const int e = x.biased_exponent();
    const std::uint64_t s = x.significand();
    const bool neg = x.negative();
    if (x.is_invalid_encoding()) return {Kind::invalid, neg, e, s};
    if (e == top_exponent) return {s == integer_bit ? Kind::infinite : Kind::nan, neg, e, s};
    if (e == 0) {
        if (s == 0) return {Kind::zero, neg, 0, 0};
        // Denormal, or pseudo-denormal with the integer bit set: both scaled as exponent 1.
        const int lead = std::countl_zero(s);
        return {Kind::finite, neg, 1 - lead, s << lead};
    }
    return {Kind::finite, neg, e, s};
}

bool is_quiet(Real x) { return (x.significand() & quiet_bit) != 0; }

Real quieten(Real x) {
    return Real::from_parts(x.negative(), top_exponent, x.significand() | quiet_bit);
}

// A NaN operand comes back quietened; of two, a quiet one beats a signalling one, otherwise
// the larger significand wins.
Real propagate_nan(Real a, Real b) {
    const bool a_nan = a.is_nan(), b_nan = b.is_nan();
    if (a_nan && b_nan) {
        if (is_quiet(a) != is_quiet(b)) return quieten(is_quiet(a) ? a : b);
        return quieten(a.significand() >= b.significand() ? a : b);
    }
    return quieten(a_nan ? a : b);
}

Real zero(bool negative) { return Real::from_parts(negative, 0, 0); }

// The masked underflow: a result below the normal range is denormalized first, by shifting
// right to exponent 0 with everything shifted out folding into sticky, and rounded there.
[[gnu::noinline]] Real round_below_normal(bool negative, int exponent, std::uint64_t hi,
                                          std::uint64_t lo, bool sticky) {
    const wide::U128 shifted = wide::shift_right_sticky({hi, lo}, 1 - exponent, sticky);
    hi = shifted.hi;
    lo = shifted.lo;
    const bool round = (lo >> 63) != 0;
    sticky = sticky || (lo << 1) != 0;
    if (round && (sticky || (hi & 1))) ++hi;  // cannot carry out: the top bit was clear
    // Rounded up into the integer bit, the denormal has become the smallest normal number.
    return Real::from_parts(negative, (hi & integer_bit) ? 1 : 0, hi);
}

// Rounds (hi:lo) * 2^(exponent - bias - 127), with sticky standing for any non-zero bits
// below lo, to 64 bits, nearest with ties to even; hi has its top bit set. Above the normal
// range the result is an infinity (the masked overflow).
inline Real round_and_pack(bool negative, int exponent, std::uint64_t hi, std::uint64_t lo,
                           bool sticky) {
    if (exponent < 1) [[unlikely]]
        return round_below_normal(negative, exponent, hi, lo, sticky);
    if ((lo >> 63) && (sticky || (lo << 1) != 0 || (hi & 1))) {
        if (++hi == 0) {  // carried out of the top: 1.000... at the next exponent
            hi = integer_bit;
            ++exponent;
        }
    }
    if (exponent >= top_exponent) [[unlikely]]
        return Real::infinity(negative);
    return Real::from_parts(negative, static_cast<std::uint16_t>(exponent), hi);
}

}  // namespace

Real round_to_nearest(bool negative, int biased_exponent, std::uint64_t q, bool half_or_more,
                      bool beyond_half) {
    const std::uint64_t below = (half_or_more ? integer_bit : 0) | (beyond_half ? 1 : 0);
    return round_and_pack(negative, biased_exponent, q, below, false);
}

namespace {

// Normal, the common case: exponent 1 to 32766 and the integer bit set.
inline bool is_normal(Real x) {
    return static_cast<unsigned>(x.biased_exponent() - 1) < top_exponent - 1u &&
           (x.significand() & integer_bit) != 0;
}

Real add_magnitudes_or_difference(Unpacked a, Unpacked b) {
    // |a| >= |b| from here on.
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.m < b.m)) std::swap(a, b);
    const int distance = a.exponent - b.exponent;

    // b's significand aligned below a's in a 128-bit window, the rest in sticky.
    bool sticky = false;
    const wide::U128 aligned = wide::shift_right_sticky({b.m, 0}, distance, sticky);
    const std::uint64_t bhi = aligned.hi, blo = aligned.lo;

    std::uint64_t hi = a.m, lo = 0;
    int exponent = a.exponent;
    if (a.negative == b.negative) {
        lo = blo;
        const std::uint64_t sum = hi + bhi;
        const bool carry = sum < hi;
        hi = sum;
        if (carry) {  // one bit too many: shift it back into the window
            sticky = sticky || (lo & 1);
            lo = (lo >> 1) | (hi << 63);
            hi = (hi >> 1) | integer_bit;
            ++exponent;
        }
        return round_and_pack(a.negative, exponent, hi, lo, sticky);
    }

    // a - b - (what sticky stands for): borrowing one unit from the window leaves the
    // difference as the window plus a positive fraction, which sticky still marks.
    lo = 0 - blo;
    hi = hi - bhi - (blo != 0);
    if (sticky) {
        hi -= (lo == 0);
        --lo;
    }
    if (hi == 0 && lo == 0) return zero(false);  // exact cancellation gives +0
    // Cancellation happens only when the window held all of b, so the shift is exact.
    const int lead = hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
    if (lead >= 64) {
        hi = lo << (lead - 64);
        lo = 0;
    } else if (lead > 0) {
        hi = (hi << lead) | (lo >> (64 - lead));
        lo <<= lead;
    }
    return round_and_pack(a.negative, exponent - lead, hi, lo, sticky);
}

Real sum(Unpacked a, Unpacked b) {
    if (a.kind == Kind::infinite || b.kind == Kind::infinite) {
        if (a.kind == Kind::infinite && b.kind == Kind::infinite && a.negative != b.negative)
            return default_nan;
        return Real::infinity(a.kind == Kind::infinite ? a.negative : b.negative);
    }
    if (a.kind == Kind::zero && b.kind == Kind::zero) return zero(a.negative && b.negative);
    // Packed anew, so that a pseudo-denormal comes back as the normal number it is.
    if (a.kind == Kind::zero) return round_and_pack(b.negative, b.exponent, b.m, 0, false);
    if (b.kind == Kind::zero) return round_and_pack(a.negative, a.exponent, a.m, 0, false);
    return add_magnitudes_or_difference(a, b);
}

Real product(Unpacked a, Unpacked b) {
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinite || b.kind == Kind::infinite) {
        if (a.kind == Kind::zero || b.kind == Kind::zero) return default_nan;
        return Real::infinity(negative);
    }
    if (a.kind == Kind::zero || b.kind == Kind::zero) return zero(negative);

    wide::U128 p = wide::multiply(a.m, b.m);  // in [2^126, 2^128)
    int exponent = a.exponent + b.exponent - bias + 1;
    if (!(p.hi & integer_bit)) {
        p.hi = (p.hi << 1) | (p.lo >> 63);
        p.lo <<= 1;
        --exponent;
    }
    return round_and_pack(negative, exponent, p.hi, p.lo, false);
}

Real quotient(Unpacked a, Unpacked b) {
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinite) return b.kind == Kind::infinite ? default_nan : Real::infinity(negative);
    if (b.kind == Kind::infinite) return zero(negative);
    if (b.kind == Kind::zero) return a.kind == Kind::zero ? default_nan : Real::infinity(negative);
    if (a.kind == Kind::zero) return zero(negative);

    // 64 quotient bits with the top one set; the remainder tells the rest: whether it is half
    // the divisor or more (the round bit) and whether anything else is left (sticky).
    int exponent = a.exponent - b.exponent + bias;
    std::uint64_t remainder;
    std::uint64_t hi;
    if (a.m >= b.m) {
        hi = wide::divide(a.m >> 1, a.m << 63, b.m, remainder);
    } else {
        hi = wide::divide(a.m, 0, b.m, remainder);
        --exponent;
    }
    return round_to_nearest(negative, exponent, hi, remainder >= b.m - remainder,
                            remainder != 0 && remainder != b.m - remainder);
}

// Two normal operands go straight to the arithmetic; anything else is sorted out first.
inline Unpacked unpack_normal(Real x) {
    return {Kind::finite, x.negative(), x.biased_exponent(), x.significand()};
}

template <Real (*op)(Unpacked, Unpacked)>
Real apply(Real a, Real b) {
    if (is_normal(a) && is_normal(b)) [[likely]]
        return op(unpack_normal(a), unpack_normal(b));
    if (a.is_invalid_encoding() || b.is_invalid_encoding()) return default_nan;
    if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
    return op(unpack(a), unpack(b));
}

}  // namespace

Real operator+(Real a, Real b) { return apply<sum>(a, b); }

// Negating a NaN would change which one comes back, so b's sign flips only after the NaN
// checks, inside the sum.
Real operator-(Real a, Real b) {
    if (is_normal(a) && is_normal(b)) [[likely]] {
        Unpacked ub = unpack_normal(b);
        ub.negative = !ub.negative;
        return sum(unpack_normal(a), ub);
    }
    if (a.is_invalid_encoding() || b.is_invalid_encoding()) return default_nan;
    if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
    return a + -b;
}

Real operator*(Real a, Real b) { return apply<product>(a, b); }

Real operator/(Real a, Real b) { return apply<quotient>(a, b); }

Real sqrt(Real x) {
    const Unpacked u = unpack(x);
    switch (u.kind) {
        case Kind::invalid: return default_nan;
        case Kind::nan: return quieten(x);
        case Kind::zero: return x;  // -0 too
        case Kind::infinite:
        case Kind::finite: break;
    }
    if (u.negative) return default_nan;
    if (u.kind == Kind::infinite) return x;

    // x = (m / 2^63) 2^p with p even, the significand doubled when the power is odd; the root's
    // 64 bits are then ⌊√(m 2^63)⌋ (or of m 2^64), its exponent p / 2. The root of an
    // extended real lies well inside the normal range, and never exactly half-way between two
    // significands: q + 1/2 squared is no integer. So the remainder r = n − q² tells all: the
    // root lies above the half-way point when r > q, and is exact when r is 0.
    const int power = u.exponent - bias;
    const int odd = power & 1;
    const std::uint64_t hi = odd ? u.m : u.m >> 1, lo = odd ? 0 : u.m << 63;
    wide::U128 r;
    const std::uint64_t q = wide::square_root(hi, lo, r);
    const bool above_half = r.hi != 0 || r.lo > q;
    return round_to_nearest(false, bias + (power - odd) / 2, q, above_half, r.hi != 0 || r.lo != 0);
}

bool operator==(Real a, Real b) { return (a <=> b) == std::partial_ordering::equivalent; }

std::partial_ordering operator<=>(Real a, Real b) {
    if (a.is_invalid_encoding() || b.is_invalid_encoding() || a.is_nan() || b.is_nan())
        return std::partial_ordering::unordered;
    if (a.is_zero() && b.is_zero()) return std::partial_ordering::equivalent;
    if (a.negative() != b.negative())
        return a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
    // Same sign: by magnitude, a pseudo-denormal weighing as exponent 1 like the denormals.
    auto magnitude = [](Real x) {
        const int e = x.biased_exponent() == 0 ? 1 : x.biased_exponent();
        return std::pair<int, std::uint64_t>{e, x.significand()};
    };
    const auto ma = magnitude(a), mb = magnitude(b);
    if (ma == mb) return std::partial_ordering::equivalent;
    const bool a_smaller = ma < mb;
    return a_smaller != a.negative() ? std::partial_ordering::less
                                     : std::partial_ordering::greater;
}

std::int32_t trunc32(Real x) {
    constexpr std::int32_t indefinite = std::numeric_limits<std::int32_t>::min();
    const Unpacked u = unpack(x);
    if (u.kind == Kind::zero) return 0;
    if (u.kind != Kind::finite) return indefinite;
    const int power = u.exponent - bias;  // |x| in [2^power, 2^(power+1))
    if (power < 0) return 0;
    // From 2^31 up nothing fits but -2^31 (with any fraction), which is the indefinite's
    // own bit pattern.
    if (power >= 31) return indefinite;
    const auto magnitude = static_cast<std::int64_t>(u.m >> (63 - power));
    return static_cast<std::int32_t>(u.negative ? -magnitude : magnitude);
}

double Real::to_double() const {
    const Unpacked u = unpack(*this);
    switch (u.kind) {
        case Kind::zero: return negative() ? -0.0 : 0.0;
        case Kind::infinite:
            return negative() ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
        case Kind::nan:
        case Kind::invalid: return std::numeric_limits<double>::quiet_NaN();
        case Kind::finite: break;
    }
    // The value is u.m * 2^power. In double's normal range the conversion of u.m rounds it to
    // 53 bits once and the scaling is exact; below it a double keeps nothing finer than
    // 2^-1074, so u.m is rounded there, once, the tie to even: rounding to 53 bits first and
    // then to the subnormal's fewer would round twice.
    const int power = u.exponent - bias - 63;
    constexpr int least_power = -1074;  // the smallest subnormal's
    double m;
    if (power + 63 >= -1022) {
        m = std::ldexp(static_cast<double>(u.m), power);
    } else {
        const int drop = least_power - power;  // 12 or more: below normal, u.m's top bit is too
        std::uint64_t q = 0;
        if (drop < 64) {
            q = u.m >> drop;
            const std::uint64_t rest = u.m & ((std::uint64_t{1} << drop) - 1), half = std::uint64_t{1} << (drop - 1);
            if (rest > half || (rest == half && (q & 1))) ++q;
        } else if (drop == 64) {
            q = u.m > (std::uint64_t{1} << 63) ? 1 : 0;  // half the smallest subnormal or more
        }
        m = std::ldexp(static_cast<double>(q), least_power);  // q has at most 53 bits: exact
    }
    return u.negative ? -m : m;
}

std::array<unsigned char, 10> Real::bytes() const {
    std::array<unsigned char, 10> b{};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(significand_ >> (8 * i));
    b[8] = static_cast<unsigned char>(sign_exponent_);
    b[9] = static_cast<unsigned char>(sign_exponent_ >> 8);
    return b;
}

Real Real::from_bytes(const std::array<unsigned char, 10>& b) {
    Real x;
    for (int i = 0; i < 8; ++i) x.significand_ |= std::uint64_t{b[i]} << (8 * i);
    x.sign_exponent_ = static_cast<std::uint16_t>(b[8] | (b[9] << 8));
    return x;
}

}  // namespace extended
