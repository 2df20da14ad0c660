// The extended real against the x87 itself: every operation on many random operands must give
// the hardware's bits exactly. Runs only where long double is the x87 type.
#include "support/x87.h"

#include <gtest/gtest.h>

#ifdef QUORVEL_HAVE_X87

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "extended/wide.h"
#include "filter/filter.h"

using extended::Real;

namespace {

constexpr int operand_pairs = 1 << 20;  // per operation
constexpr int top = Real::max_biased_exponent;
constexpr int bias = Real::exponent_bias;

std::string hex(Real x) {
    char s[32];
    std::snprintf(s, sizeof s, "%c%04X:%016" PRIX64, x.negative() ? '-' : '+', x.biased_exponent(),
                  x.significand());
    return s;
}

// Operands of every sort the arithmetic has a branch for, each drawn with its own weight.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t bits() { return rng_(); }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool coin() { return (rng_() & 1) != 0; }

    Real normal(int exponent) {
        return Real::from_parts(coin(), static_cast<std::uint16_t>(clamp(exponent)),
                                bits() | Real::integer_bit);
    }

    // A pair for op, 'a' for addition and subtraction, 'm' multiplication, 'd' division.
    std::pair<Real, Real> pair(char op) {
        const int kind = uniform(0, 99);
        const int ea = uniform(1, top - 1);
        if (kind < 20) return {normal(ea), normal(ea + uniform(-3, 3))};  // close exponents
        if (kind < 30) {                                                  // 64 or more apart
            const int d = uniform(60, 70) * (coin() ? 1 : -1);
            return {normal(ea), normal(ea + d)};
        }
        if (kind < 38) return {normal(ea), normal(ea + uniform(-200, 200))};
        if (kind < 50) {  // the program's own range: 1e-12 to 1e12
            return {normal(uniform(bias - 40, bias + 40)), normal(uniform(bias - 40, bias + 40))};
        }
        if (kind < 56) return {integer(), integer()};
        if (kind < 70) return tie(op, ea);
        if (kind < 82) return edge(op);
        if (kind < 92) return {maybe_denormal(), maybe_denormal()};
        return {special(), coin() ? special() : normal(ea)};
    }

    // Whole numbers and the program's single-precision steps, as the key table makes them.
    Real integer() {
        if (coin()) return Real::from_int(uniform(-10000000, 10000000));
        static const float steps[] = {1.0f, 10.0f, 100.0f, 1000.0f, 2.0f, 500000.0f, 1000000.0f};
        return Real::from_float(steps[uniform(0, 6)]);
    }

    Real maybe_denormal() {
        if (coin()) return normal(uniform(1, 70));
        // A denormal, or now and then a pseudo-denormal with its integer bit set.
        std::uint64_t s = bits() >> uniform(0, 63);
        return Real::from_parts(coin(), 0, s);
    }

    Real special() {
        switch (uniform(0, 5)) {
            case 0: return Real::from_parts(coin(), 0, 0);
            case 1: return Real::from_parts(coin(), top, Real::integer_bit);
            case 2:  // quiet NaN
                return Real::from_parts(coin(), top, Real::integer_bit | (Real::integer_bit >> 1) | bits() >> 2);
            case 3: {  // signalling NaN
                std::uint64_t payload = (bits() >> 2) | 1;
                return Real::from_parts(coin(), top, Real::integer_bit | payload);
            }
            case 4:  // unnormal, pseudo-infinity or pseudo-NaN: refused by the x87
                return Real::from_parts(coin(), static_cast<std::uint16_t>(coin() ? top : uniform(1, top - 1)),
                                        bits() >> 1);
            default: return Real::from_parts(coin(), 0, bits() >> uniform(1, 63));
        }
    }

private:
    static int clamp(int e) { return e < 1 ? 1 : (e > top - 1 ? top - 1 : e); }

    // Exactly half-way cases, and some a hair away from them.
    std::pair<Real, Real> tie(char op, int ea) {
        const std::uint64_t nudge = uniform(0, 3) == 0 ? (coin() ? 1 : 0) : 0;
        if (op == 'a') {
            const int d = uniform(1, 66);
            std::uint64_t m = bits() | Real::integer_bit;
            if (d < 64) m = (m & ~((std::uint64_t{1} << d) - 1)) | (std::uint64_t{1} << (d - 1));
            else if (d == 64) m = Real::integer_bit;
            Real b = Real::from_parts(coin(), static_cast<std::uint16_t>(clamp(ea - d)), m ^ nudge);
            return {normal(ea), b};
        }
        if (op == 'm') {
            // Two odd 33-bit significands: the 65- or 66-bit product loses one or two bits.
            auto odd33 = [&] { return ((bits() >> 31) | (std::uint64_t{1} << 32) | 1) << 31; };
            const int eb = uniform(bias - 100, bias + 100);
            return {Real::from_parts(coin(), static_cast<std::uint16_t>(ea), odd33() ^ nudge),
                    Real::from_parts(coin(), static_cast<std::uint16_t>(clamp(eb)), odd33())};
        }
        // Division: a near b * q for a 65-bit q, so that the quotient lies next to a midpoint.
        const std::uint64_t bm = bits() | Real::integer_bit;
        const std::uint64_t q = bits() | 1;
        // the top 64 bits of bm * (2^64 + q) / 2
        const auto p = extended::wide::multiply(bm, q);
        const std::uint64_t mid = bm + p.hi;
        const std::uint64_t am = (mid < bm ? Real::integer_bit : 0) | (mid >> 1);
        return {Real::from_parts(coin(), static_cast<std::uint16_t>(ea), am + nudge),
                Real::from_parts(coin(), static_cast<std::uint16_t>(clamp(ea - uniform(-5, 5))), bm)};
    }

    // Results at the ends of the exponent range: overflow, underflow, denormal results.
    std::pair<Real, Real> edge(char op) {
        const int ea = uniform(1, top - 1);
        if (op == 'a') {
            if (coin()) return {normal(uniform(1, 80)), normal(uniform(1, 80))};
            return {normal(uniform(top - 3, top - 1)), normal(uniform(top - 3, top - 1))};
        }
        if (op == 'd' && coin()) {
            // An exact quotient of 32 bits landing among the denormals, where it loses bits
            // and can lie exactly half-way.
            const std::uint64_t b32 = (bits() >> 32) | 0x80000000u, c32 = (bits() >> 32) | 0x80000000u;
            std::uint64_t am = b32 * c32;
            if (!(am & Real::integer_bit)) am <<= 1;
            const int eb = uniform(bias, top - 1);
            return {Real::from_parts(coin(), static_cast<std::uint16_t>(clamp(eb - bias + uniform(-66, 2))), am),
                    Real::from_parts(coin(), static_cast<std::uint16_t>(eb), b32 << 32)};
        }
        const int toward_zero = op == 'm' ? bias - ea : ea + bias;
        const int toward_top = op == 'm' ? top + bias - ea : ea - top + bias;
        const int eb = (coin() ? toward_zero : toward_top) + uniform(-70, 70);
        return {normal(ea), normal(eb)};
    }

    std::mt19937_64 rng_;
};

struct Mismatches {
    int count = 0;
    std::string first;
    void add(const std::string& what) {
        if (count++ < 8) first += what + "\n";
    }
};

// NaNs equal in significand leave it to operand order which sign comes back; the compiler
// chooses that order for the hardware, so such pairs are compared as NaN or not.
bool same_result(Real mine, long double hardware, Real a, Real b) {
    const Real hw = x87::from_hardware(hardware);
    if (a.is_nan() && b.is_nan() && a.significand() == b.significand())
        return mine.is_nan() && hw.is_nan() && mine.significand() == hw.significand();
    return mine.bytes() == hw.bytes();
}

void check_operation(char op, const char* name, std::function<Real(Real, Real)> mine,
                     long double (*hardware)(long double, long double), std::uint64_t seed) {
    x87::set_extended_precision();
    Operands gen(seed);
    Mismatches bad;
    for (int i = 0; i < operand_pairs; ++i) {
        const auto [a, b] = gen.pair(op);
        const Real r = mine(a, b);
        const long double h = hardware(x87::to_hardware(a), x87::to_hardware(b));
        if (!same_result(r, h, a, b))
            bad.add(hex(a) + " " + name + " " + hex(b) + ": " + hex(r) + ", x87 " +
                    hex(x87::from_hardware(h)));
    }
    EXPECT_EQ(bad.count, 0) << operand_pairs << " pairs, seed " << seed << ", first:\n"
                            << bad.first;
}

// Out of line and through volatile, so the compiler can neither fold nor fuse them.
__attribute__((noinline)) long double hw_add(long double a, long double b) {
    volatile long double r = a + b;
    return r;
}
__attribute__((noinline)) long double hw_sub(long double a, long double b) {
    volatile long double r = a - b;
    return r;
}
__attribute__((noinline)) long double hw_mul(long double a, long double b) {
    volatile long double r = a * b;
    return r;
}
__attribute__((noinline)) long double hw_div(long double a, long double b) {
    volatile long double r = a / b;
    return r;
}

// An operand whose root lies within about |t| / 2^64 of its units of a half-way point between
// two significands: with q(q + 1) = t modulo 2^64 for a small even t, n = q² + q − t is a
// multiple of 2^64 and √n = q + 1/2 − (t + 1/4) / (2q + 1). Below the point for t ≥ 0, above
// it for t < 0.
Real near_half_way(Operands& gen) {
    const int span = gen.uniform(1, 40);
    const auto t = static_cast<std::int64_t>(gen.bits() >> (64 - span)) * (gen.coin() ? 2 : -2);
    std::uint64_t q = 0;  // q(q + 1) − t is even for every q; the bits above come one by one
    for (int k = 1; k < 64; ++k)
        if (((q * q + q - static_cast<std::uint64_t>(t)) >> k) & 1) q |= std::uint64_t{1} << k;
    if (!(q & Real::integer_bit)) q = ~q;  // the other solution, −1 − q
    auto n = extended::wide::multiply(q, q);
    n.lo += q;
    n.hi += n.lo < q;
    const std::uint64_t before = n.lo;
    n.lo -= static_cast<std::uint64_t>(t);
    n.hi -= t > 0 ? (n.lo > before) : -static_cast<std::uint64_t>(n.lo < before);
    // n / 2^64 has 64 bits (an odd power of two) or 63 (doubled, an even power).
    const bool odd = (n.hi & Real::integer_bit) != 0;
    const int power = 2 * gen.uniform(-8000, 8000) + (odd ? 1 : 0);
    return Real::from_parts(false, static_cast<std::uint16_t>(bias + power), odd ? n.hi : n.hi << 1);
}

// Operands with an exact root: q² times an even power of two, q of up to 32 bits, among the
// normal numbers and the denormals.
Real exact_square(Operands& gen) {
    const std::uint64_t q = (gen.bits() >> gen.uniform(32, 63)) | 1;
    const std::uint64_t square = q * q;
    if (gen.uniform(0, 4) == 0 && q < (std::uint64_t{1} << 31)) {
        // a denormal is s 2^-16445, so 2q² 2^-16445 is the square of q 2^-8222
        return Real::from_parts(false, 0, square << 1);
    }
    const int lead = std::countl_zero(square);
    // the value is square 2^(lead + e − bias − 63): the exponent field makes that power even
    int e = gen.uniform(1, top - 2);
    if (((e - bias - 63 - lead) & 1) != 0) ++e;
    return Real::from_parts(false, static_cast<std::uint16_t>(e), square << lead);
}

Real sqrt_operand(Operands& gen) {
    const int kind = gen.uniform(0, 99);
    auto positive = [](Real x) { return Real::from_parts(false, x.biased_exponent(), x.significand()); };
    if (kind < 20) return positive(gen.normal(gen.uniform(1, top - 1)));
    if (kind < 32) return positive(gen.normal(gen.uniform(bias - 80, bias + 80)));  // FU · FO and the like
    if (kind < 47) return exact_square(gen);
    if (kind < 72) return near_half_way(gen);
    if (kind < 84) return positive(gen.maybe_denormal());
    if (kind < 88) {  // the top of the range, the significand all ones now and then
        const std::uint64_t m = gen.coin() ? ~std::uint64_t{0} : gen.bits() | Real::integer_bit;
        return Real::from_parts(false, static_cast<std::uint16_t>(gen.uniform(top - 3, top - 1)), m);
    }
    if (kind < 92) return gen.normal(gen.uniform(1, top - 1));  // half of them below zero
    return gen.special();
}

}  // namespace

TEST(AgainstTheX87, Addition) {
    check_operation('a', "+", std::plus<>(), hw_add, 1);
}

TEST(AgainstTheX87, Subtraction) {
    check_operation('a', "-", std::minus<>(), hw_sub, 2);
}

TEST(AgainstTheX87, Multiplication) {
    check_operation('m', "*", std::multiplies<>(), hw_mul, 3);
}

TEST(AgainstTheX87, Division) {
    check_operation('d', "/", std::divides<>(), hw_div, 4);
}

TEST(AgainstTheX87, SquareRoot) {
    x87::set_extended_precision();
    Mismatches bad;
    auto check = [&](Real a) {
        const Real mine = extended::sqrt(a);
        const Real hw = x87::from_hardware(x87::fsqrt(x87::to_hardware(a)));
        if (mine.bytes() != hw.bytes()) bad.add("sqrt " + hex(a) + ": " + hex(mine) + ", x87 " + hex(hw));
    };
    const std::uint64_t ones = ~std::uint64_t{0}, one = Real::integer_bit;
    for (const Real edge : {
             Real::largest(), Real::smallest_denormal(), Real::from_parts(false, 0, ones >> 1),  // largest denormal
             Real::from_parts(false, 0, one), Real::from_parts(false, 0, ones),                  // pseudo-denormals
             Real::from_parts(false, 1, one), Real::from_parts(false, 2, ones),                  // smallest normals
             Real::from_parts(false, bias, one), Real::from_parts(false, bias, one | 1),         // 1 and its neighbours
             Real::from_parts(false, bias - 1, ones), Real::from_parts(false, bias + 1, ones),
             Real::from_parts(false, top - 2, ones), Real::from_int(4), Real::from_int(88000000),
             Real::from_parts(false, 0, 0), Real::from_parts(true, 0, 0), Real::infinity(), Real::infinity(true),
             Real::from_parts(true, 0, 1), Real::from_parts(true, bias, one), Real::quiet_nan(),
             Real::from_parts(true, top, one | 1), Real::from_parts(false, top, 0),
             Real::from_parts(false, bias, one >> 1)})
        check(edge);
    Operands gen(10);
    for (int i = 0; i < operand_pairs; ++i) check(sqrt_operand(gen));
    EXPECT_EQ(bad.count, 0) << operand_pairs << " operands, first:\n"
                            << bad.first;
}

TEST(AgainstTheX87, ConversionsFromFloatDoubleAndInteger) {
    x87::set_extended_precision();
    std::mt19937_64 rng(8);
    Mismatches bad;
    for (int i = 0; i < operand_pairs; ++i) {
        const std::uint64_t bits = rng();
        // Every class of encoding turns up: exponent fields drawn small, large and anywhere.
        const auto f = extended::bit_cast<float>(static_cast<std::uint32_t>(
            i % 3 == 0 ? bits & 0x807FFFFFu : (i % 3 == 1 ? bits | 0x7F800000u : bits)));
        const auto d = extended::bit_cast<double>(
            i % 3 == 0 ? bits & 0x800FFFFFFFFFFFFFu : (i % 3 == 1 ? bits | 0x7FF0000000000000u : bits));
        const auto n = static_cast<std::int64_t>(bits) >> (rng() % 64);
        if (Real::from_float(f).bytes() != x87::from_hardware(f).bytes())
            bad.add("float " + std::to_string(bits & 0xFFFFFFFFu));
        if (Real::from_double(d).bytes() != x87::from_hardware(d).bytes())
            bad.add("double " + std::to_string(bits));
        if (Real::from_int(n).bytes() != x87::from_hardware(static_cast<long double>(n)).bytes())
            bad.add("integer " + std::to_string(n));
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
}

// The hardware's store to a double rounds once, to the nearest, subnormal doubles too: the
// values drawn lie mostly below double's normal range, many of them a tie at a subnormal's
// last place or a hair from one.
TEST(AgainstTheX87, ConversionToDouble) {
    x87::set_extended_precision();
    Operands gen(11);
    Mismatches bad;
    for (int i = 0; i < operand_pairs; ++i) {
        Real x;
        switch (i % 4) {
            case 0: x = gen.normal(bias + gen.uniform(-1140, -1020)); break;  // around the subnormals
            case 1: {
                const int power = gen.uniform(-1076, -1023);  // of the top bit
                const int drop = -1011 - power;               // bits below the subnormal's last place
                std::uint64_t m = gen.bits() | Real::integer_bit;
                if (drop < 64) m = (m & ~((std::uint64_t{1} << drop) - 1)) | (std::uint64_t{1} << (drop - 1));
                else if (drop == 64) m = Real::integer_bit;
                if (gen.coin()) m ^= gen.coin() ? 1 : 2;
                x = Real::from_parts(gen.coin(), static_cast<std::uint16_t>(bias + power), m);
                break;
            }
            case 2: x = gen.normal(bias + gen.uniform(-1022, 1025)); break;  // normal, and beyond the largest
            default: x = gen.coin() ? gen.maybe_denormal() : gen.special();
        }
        const double mine = x.to_double(), hardware = static_cast<double>(x87::to_hardware(x));
        const bool same = std::isnan(mine) ? std::isnan(hardware)
                                           : extended::bit_cast<std::uint64_t>(mine) ==
                                                 extended::bit_cast<std::uint64_t>(hardware);
        if (!same) bad.add(hex(x));
    }
    EXPECT_EQ(bad.count, 0) << operand_pairs << " values, first:\n"
                            << bad.first;
}

TEST(AgainstTheX87, Comparisons) {
    x87::set_extended_precision();
    Operands gen(5);
    Mismatches bad;
    for (int i = 0; i < operand_pairs; ++i) {
        auto [a, b] = gen.pair("amd"[i % 3]);
        if (i % 4 == 0) b = a;  // equal values, and NaN against itself
        if (i % 8 == 1 && b.is_zero()) b = -a;
        volatile long double x = x87::to_hardware(a), y = x87::to_hardware(b);
        const bool mine[] = {a == b, a != b, a<b, a <= b, a> b, a >= b};
        const bool hw[] = {x == y, x != y, x<y, x <= y, x> y, x >= y};
        for (int k = 0; k < 6; ++k)
            if (mine[k] != hw[k]) bad.add(hex(a) + " vs " + hex(b) + ": comparison " + std::to_string(k));
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
}

TEST(AgainstTheX87, TruncationTo32Bits) {
    x87::set_extended_precision();
    Operands gen(6);
    Mismatches bad;
    for (int i = 0; i < operand_pairs; ++i) {
        Real x;
        switch (i % 4) {
            case 0: x = gen.normal(gen.uniform(bias - 2, bias + 33)); break;  // around 2^31
            case 1: x = Real::from_int(static_cast<std::int64_t>(gen.bits()) >> gen.uniform(28, 40)); break;
            case 2: x = gen.pair('a').first; break;
            default: x = gen.special(); break;
        }
        // The exact edges: 2^31 - 1, -2^31 and their neighbours with fractions.
        if (i % 1000 == 7) x = Real::from_int(2147483647) + Real::from_float(0.5f);
        if (i % 1000 == 8) x = Real::from_int(-2147483648LL) - Real::from_float(0.75f);
        if (i % 1000 == 9) x = Real::from_int(-2147483649LL);
        const std::int32_t mine = extended::trunc32(x), hw = x87::trunc32(x87::to_hardware(x));
        if (mine != hw)
            bad.add(hex(x) + ": " + std::to_string(mine) + ", x87 " + std::to_string(hw));
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
}

TEST(AgainstTheX87, ThreeDecimals) {
    x87::set_extended_precision();
    Operands gen(7);
    Mismatches bad;
    const Real thousand = Real::from_float(1000.0f);
    for (int i = 0; i < operand_pairs / 4; ++i) {
        Real x;
        switch (i % 5) {
            case 0: x = gen.normal(gen.uniform(bias - 30, bias + 30)); break;
            // near a half-thousandth, where the cleared bits and the tie rule decide
            case 1:
                x = (Real::from_int(gen.uniform(-20000000, 20000000)) + Real::from_float(0.5f)) / thousand;
                break;
            case 2: x = Real::from_int(gen.uniform(-10000000, 10000000)) / thousand; break;
            case 3: x = gen.normal(gen.uniform(bias + 30, bias + 300)); break;
            default: x = i % 100 == 4 ? gen.special() : gen.maybe_denormal(); break;
        }
        // Whole strings of thousands of digits, now and then: the top of the range.
        if (i % 20000 == 9) x = gen.normal(gen.uniform(top - 40, top - 1));
        const std::string mine = extended::fixed3(x), hw = x87::fixed3(x87::to_hardware(x));
        if (mine != hw) bad.add(hex(x) + ": " + mine + ", x87 " + hw);
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
}

// The whole calculation and the seven figures of the results panel, for values a key can reach
// and values a settings file can bring.
TEST(AgainstTheX87, ResultsPanel) {
    x87::set_extended_precision();
    Operands gen(9);
    Mismatches bad;
    const Real thousand = Real::from_float(1000.0f);
    for (int i = 0; i < operand_pairs / 4; ++i) {
        Real v[3];
        for (int k = 0; k < 3; ++k) {
            const int top = k == 2 ? 1000000 : 500000;
            switch (gen.uniform(0, 3)) {
                case 0: v[k] = Real::from_int(gen.uniform(10, 200)); break;
                case 1: v[k] = Real::from_int(gen.uniform(10, top)); break;
                case 2: v[k] = Real::from_int(gen.uniform(10, top)) + Real::from_float(0.5f); break;
                default: v[k] = Real::from_parts(false, static_cast<std::uint16_t>(gen.uniform(bias, bias + 23)),
                                                 gen.bits() | Real::integer_bit);
            }
        }
        const filter::Results z = filter::compute(v[0], v[1], v[2]);
        const x87::Results h =
            x87::compute(x87::to_hardware(v[0]), x87::to_hardware(v[1]), x87::to_hardware(v[2]));
        const Real mine[] = {z.B, z.F, z.Q, z.C1, z.C2};
        const long double hw[] = {h.B, h.F, h.Q, h.C1, h.C2};
        bool same = true;
        for (int k = 0; k < 5; ++k) same &= mine[k].bytes() == x87::from_hardware(hw[k]).bytes();
        const std::array<std::string, 7> figures = {
            extended::fixed3(z.F / thousand), extended::fixed3(z.B / thousand), extended::fixed3(z.Q),
            extended::fixed3(z.C1), extended::fixed3(z.C1 * thousand), extended::fixed3(z.C2),
            extended::fixed3(z.C2 * thousand)};
        same &= figures == x87::panel_figures(x87::to_hardware(v[0]), x87::to_hardware(v[1]),
                                              x87::to_hardware(v[2]));
        if (!same) bad.add(hex(v[0]) + " " + hex(v[1]) + " " + hex(v[2]));
    }
    EXPECT_EQ(bad.count, 0) << bad.first;
}

#else

TEST(AgainstTheX87, NeedsTheX87) { GTEST_SKIP() << "long double is not the x87 type here"; }

#endif
