// The extended real on its own, with no hardware reference: encodings, the special values and
// a few results whose bits are known.
#include "extended/extended.h"
#include "support/literal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using extended::Real;

namespace {

constexpr std::uint64_t one_bit = Real::integer_bit;
const Real default_nan = Real::from_parts(true, 0x7FFF, 0xC000000000000000u);

void expect_bits(Real x, bool negative, std::uint16_t exponent, std::uint64_t significand) {
    EXPECT_EQ(x.negative(), negative);
    EXPECT_EQ(x.biased_exponent(), exponent);
    EXPECT_EQ(x.significand(), significand) << std::hex << x.significand();
}

}  // namespace

TEST(ExtendedConversions, AreExact) {
    expect_bits(Real::from_float(1.0f), false, 16383, one_bit);
    expect_bits(Real::from_float(-1000.0f), true, 16383 + 9, 0xFA00000000000000u);
    expect_bits(Real::from_float(0.0f), false, 0, 0);
    expect_bits(Real::from_float(-0.0f), true, 0, 0);
    // the smallest float denormal, 2^-149
    expect_bits(Real::from_float(std::numeric_limits<float>::denorm_min()), false, 16383 - 149, one_bit);
    expect_bits(Real::from_float(std::numeric_limits<float>::infinity()), false, 0x7FFF, one_bit);
    // 3.141592653589 as a double: 0x400921FB5444261E
    expect_bits(Real::from_double(3.141592653589), false, 16384, 0xC90FDAA22130F000u);
    expect_bits(Real::from_double(std::numeric_limits<double>::denorm_min()), false, 16383 - 1074, one_bit);
    expect_bits(Real::from_int(10000), false, 16383 + 13, 0x9C40000000000000u);
    expect_bits(Real::from_int(INT64_MIN), true, 16383 + 63, one_bit);
    expect_bits(Real::from_int(-1), true, 16383, one_bit);
    expect_bits(Real::from_int(0), false, 0, 0);
    EXPECT_EQ(Real::from_int(9999999).to_double(), 9999999.0);
    EXPECT_EQ(Real::from_double(0.1).to_double(), 0.1);
}

// Below double's normal range the value is rounded once, at the subnormal's last place
// (2^-1074), a tie to the even one: rounding to 53 bits first would make 2.5 + 2^-60 quanta a
// tie and give 2 of them.
TEST(ExtendedConversions, ToTheNearestSubnormalDouble) {
    constexpr int bias = Real::exponent_bias;
    const struct {
        bool negative;
        int power;  // of the significand's top bit
        std::uint64_t significand;
        std::uint64_t double_bits;
    } cases[] = {
        {false, -1075, one_bit, 0},              // half the least: the tie to 0
        {false, -1075, one_bit | 1, 1},          // a hair above it
        {false, -1076, 0xFFFFFFFFFFFFFFFFu, 0},  // below half the least
        {false, -1074, 0xC000000000000000u, 2},  // 1.5 quanta: the tie to 2
        {false, -1073, 0xA000000000000000u, 2},  // 2.5 quanta: the tie to 2
        {false, -1073, 0xA000000000000004u, 3},  // 2.5 quanta and 2^-60 of one
        {true, -1073, 0xA000000000000004u, 0x8000000000000003u},
        {false, -1023, 0xFFFFFFFFFFFFF7FFu, 0x000FFFFFFFFFFFFFu},  // the largest subnormal
        {false, -1023, 0xFFFFFFFFFFFFF800u, 0x0010000000000000u},  // the tie up to the least normal
        {false, -1022, one_bit | 1, 0x0010000000000000u},          // the least normal
    };
    for (const auto& c : cases) {
        const Real x = Real::from_parts(c.negative, static_cast<std::uint16_t>(bias + c.power), c.significand);
        const double d = x.to_double();
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        EXPECT_EQ(bits, c.double_bits) << std::hex << c.power << " " << c.significand;
    }
}

TEST(ExtendedConversions, QuietenASignallingNan) {
    float snan = std::numeric_limits<float>::signaling_NaN();
    Real x = Real::from_float(snan);
    EXPECT_TRUE(x.is_nan());
    EXPECT_NE(x.significand() & (one_bit >> 1), 0u);
    EXPECT_TRUE(Real::from_double(std::numeric_limits<double>::quiet_NaN()).is_nan());
}

// The encoding by arithmetic stands in for std::bit_cast during constant evaluation where the
// library lacks it (GCC 10); here it is held against a plain copy of the bytes, with every
// class of encoding drawn: small and large exponent fields, denormals, zeros, infinities.
template <class Bits, class Float>
void expect_encoding_by_arithmetic_is_the_copy(Bits exponent_mask) {
    std::mt19937_64 rng(5);
    int wrong = 0;
    Bits first_wrong = 0;
    for (int i = 0; i < 200000; ++i) {
        auto bits = static_cast<Bits>(rng());
        if (i % 4 == 0) bits &= static_cast<Bits>(~exponent_mask | (exponent_mask & (exponent_mask >> 3)));
        if (i % 4 == 1) bits |= static_cast<Bits>(exponent_mask & (exponent_mask << 1));
        if (i % 4 == 2) bits &= static_cast<Bits>(~exponent_mask);  // zeros and denormals
        Float x;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isnan(x)) continue;  // below
        if (extended::binary_encoding_by_arithmetic<Bits>(x) != bits && wrong++ == 0) first_wrong = bits;
    }
    EXPECT_EQ(wrong, 0) << std::hex << first_wrong;
    for (Float x : {Float(0), -Float(0), std::numeric_limits<Float>::infinity(),
                    -std::numeric_limits<Float>::infinity(), std::numeric_limits<Float>::max(),
                    std::numeric_limits<Float>::min(), std::numeric_limits<Float>::denorm_min(),
                    -std::numeric_limits<Float>::denorm_min(), Float(1), Float(1000)}) {
        Bits bits;
        std::memcpy(&bits, &x, sizeof bits);
        EXPECT_EQ(extended::binary_encoding_by_arithmetic<Bits>(x), bits) << x;
    }
    // A NaN gives the quiet NaN of its sign: all exponent bits and the top fraction bit.
    const Bits quiet = exponent_mask | (Bits{1} << (std::numeric_limits<Float>::digits - 2));
    EXPECT_EQ(extended::binary_encoding_by_arithmetic<Bits>(std::numeric_limits<Float>::quiet_NaN()),
              quiet);
    EXPECT_EQ(extended::binary_encoding_by_arithmetic<Bits>(-std::numeric_limits<Float>::quiet_NaN()),
              quiet | static_cast<Bits>(Bits{1} << (sizeof(Bits) * 8 - 1)));
}

TEST(BitCastFallback, EncodingByArithmeticIsTheBytes) {
    expect_encoding_by_arithmetic_is_the_copy<std::uint32_t, float>(0x7F800000u);
    expect_encoding_by_arithmetic_is_the_copy<std::uint64_t, double>(0x7FF0000000000000u);
    // Usable where the constants are made.
    static_assert(extended::binary_encoding_by_arithmetic<std::uint32_t>(1000.0f) == 0x447A0000u);
    static_assert(extended::bit_cast<std::uint64_t>(2.0) == 0x4000000000000000u);
}

static bool same_bits(Real a, Real b) { return a.bytes() == b.bytes(); }

TEST(ExtendedBytes, AreTheFileLayoutLowestByteFirst) {
    // Worked out by hand from sign, biased exponent and significand with its integer bit; 10000
    // is significand 0x9C40000000000000, exponent 0x400C.
    const struct {
        Real value;
        std::array<unsigned char, 10> bytes;
    } known[] = {
        {10000_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x9C, 0x0C, 0x40}},
        {8800_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x89, 0x0C, 0x40}},
        {15000_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0xEA, 0x0C, 0x40}},
        {1.0_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x3F}},
        {-2.0_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0xC0}},
        {1.0_ext / 3_ext, {0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFD, 0x3F}},
        {0.0_ext, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Real::infinity(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x7F}},
        {Real::smallest_denormal(), {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& k : known) {
        EXPECT_EQ(k.value.bytes(), k.bytes) << k.value.to_double();
        EXPECT_TRUE(same_bits(Real::from_bytes(k.bytes), k.value)) << k.value.to_double();
    }
    EXPECT_EQ(Real::from_bytes(known[0].bytes), Real::from_int(10000));
    // Whatever the bits encode, they come back unchanged.
    const std::array<unsigned char, 10> odd = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF};
    EXPECT_EQ(Real::from_bytes(odd).bytes(), odd);
    expect_bits(Real::from_bytes(odd), true, 0x7FFF, 0x0807060504030201u);
}

TEST(ExtendedBytes, ComeBackAsTheyWent) {
    // Including what arithmetic would not keep: a NaN payload, the sign of zero, denormals.
    const std::array<unsigned char, 10> cases[] = {
        {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0xC0, 0xFF, 0xFF},  // quiet NaN, payload
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},  // -0
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00},  // largest denormal
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x40},  // unnormal
        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88, 0x09, 0x4A},
    };
    for (const auto& b : cases) EXPECT_EQ(Real::from_bytes(b).bytes(), b);
    for (Real v : {10.5_ext, 1.0_ext / 3_ext, 499999.5_ext, -1e-4000_ext, 1e4000_ext})
        EXPECT_TRUE(same_bits(Real::from_bytes(v.bytes()), v)) << v.to_double();
}

TEST(ExtendedArithmetic, RoundsToNearestEven) {
    const Real one = Real::from_int(1), three = Real::from_int(3);
    expect_bits(one / three, false, 16381, 0xAAAAAAAAAAAAAAABu);
    expect_bits(Real::from_int(2) / three, false, 16382, 0xAAAAAAAAAAAAAAABu);
    // 2^64 + 1 and 2^64 + 3 lie half-way: to even, down and up.
    const Real two64 = Real::from_parts(false, 16383 + 64, one_bit);
    expect_bits(two64 + one, false, 16383 + 64, one_bit);
    expect_bits(two64 + three, false, 16383 + 64, one_bit + 2);
    // 1 - 2^-200 is 1 to nearest, 1 - 2^-64 exactly
    expect_bits(one - Real::from_parts(false, 16383 - 200, one_bit), false, 16383, one_bit);
    expect_bits(one - Real::from_parts(false, 16383 - 64, one_bit), false, 16382, ~std::uint64_t{0});
    expect_bits(Real::from_int(4000000000) * Real::from_int(4000000000), false, 16383 + 63,
                0xDE0B6B3A76400000u);
    expect_bits(Real::from_int(10) - Real::from_int(10), false, 0, 0);
}

// Where the rounding is narrow, the x87's own results (taken from its long double): an addend
// 64 or more binades below the other, a sticky bit that turns a tie into a rounding up, a
// rounding up into the smallest normal, and the sign of an exact zero.
TEST(ExtendedArithmetic, NarrowRoundingsAsTheX87) {
    enum Op {
        add,
        subtract,
        multiply
    };
    struct Case {
        const char* what;
        Real a;
        Op op;
        Real b;
        bool negative;
        std::uint16_t exponent;
        std::uint64_t significand;
    };
    const Real one = Real::from_int(1), ten = Real::from_int(10), half = Real::from_float(0.5f);
    const Real two_65_plus_2_128 = Real::from_parts(false, 16383 - 65, one_bit | 1);
    const Real two_64_minus_2_128 = Real::from_parts(false, 16383 - 65, ~std::uint64_t{0});
    const Real one_plus_2_63 = Real::from_parts(false, 16383, one_bit | 1);
    const Case cases[] = {
        {"1 - (2^-65 + 2^-128)", one, subtract, two_65_plus_2_128, false, 0x3FFE, ~std::uint64_t{0}},
        {"1 - (2^-64 - 2^-128)", one, subtract, two_64_minus_2_128, false, 0x3FFE, ~std::uint64_t{0}},
        {"(1 + 2^-63) - (2^-64 - 2^-128)", one_plus_2_63, subtract, two_64_minus_2_128, false, 0x3FFF,
         one_bit | 1},
        {"0001:FFFFFFFFFFFFFFFF * 0.5", Real::from_parts(false, 1, ~std::uint64_t{0}), multiply, half, false,
         0x0001, one_bit},
        {"-10 - (-10)", -ten, subtract, -ten, false, 0, 0},
        {"-10 + 10", -ten, add, ten, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Real got = c.op == add ? c.a + c.b : (c.op == subtract ? c.a - c.b : c.a * c.b);
        expect_bits(got, c.negative, c.exponent, c.significand);
    }
}

TEST(ExtendedArithmetic, SpecialValuesAsTheX87) {
    const Real inf = Real::from_parts(false, 0x7FFF, one_bit), zero, one = Real::from_int(1);
    const Real max = Real::from_parts(false, 0x7FFE, ~std::uint64_t{0});
    EXPECT_EQ((inf - inf).bytes(), default_nan.bytes());
    EXPECT_EQ((zero * inf).bytes(), default_nan.bytes());
    EXPECT_EQ((zero / zero).bytes(), default_nan.bytes());
    EXPECT_EQ((inf / inf).bytes(), default_nan.bytes());
    EXPECT_EQ((one / -zero).bytes(), (-inf).bytes());
    EXPECT_EQ((max + max).bytes(), inf.bytes());  // overflow
    expect_bits(-zero + -zero, true, 0, 0);
    expect_bits(zero + -zero, false, 0, 0);
    // The smallest normal halved is a denormal, exact; the smallest denormal halved is a tie
    // that goes to the even zero.
    const Real half = Real::from_float(0.5f);
    expect_bits(Real::from_parts(false, 1, one_bit) * half, false, 0, one_bit >> 1);
    expect_bits(Real::from_parts(false, 0, 1) * half, false, 0, 0);
    expect_bits(Real::from_parts(false, 0, 3) * half, false, 0, 2);
    // A NaN passes quietened; an unnormal operand gives the default NaN.
    const Real snan = Real::from_parts(false, 0x7FFF, one_bit | 5);
    expect_bits(snan + one, false, 0x7FFF, one_bit | (one_bit >> 1) | 5);
    const Real unnormal = Real::from_parts(false, 16383, 1);
    EXPECT_EQ((unnormal * one).bytes(), default_nan.bytes());
}

// Roots checked against a 500-bit reference, correctly rounded: exact squares, both parities
// of the exponent, denormal and pseudo-denormal operands, the largest number, and results
// that round up into the next binade.
TEST(ExtendedSquareRoot, CorrectlyRounded) {
    const std::uint64_t ones = ~std::uint64_t{0};
    struct Case {
        const char* what;
        Real x;
        std::uint16_t exponent;
        std::uint64_t significand;
    } cases[] = {
        {"4", Real::from_int(4), 0x4000, one_bit},
        {"9", Real::from_int(9), 0x4000, 0xC000000000000000u},
        {"1e12", Real::from_int(1000000000000), 0x4012, 0xF424000000000000u},
        {"0.25", Real::from_float(0.25f), 0x3FFE, one_bit},
        {"2", Real::from_int(2), 0x3FFF, 0xB504F333F9DE6484u},
        {"0.5", Real::from_float(0.5f), 0x3FFE, 0xB504F333F9DE6484u},
        {"3", Real::from_int(3), 0x3FFF, 0xDDB3D742C265539Eu},
        {"10", Real::from_int(10), 0x4000, 0xCA62C1D6D2DA9490u},
        {"8800 * 10000", Real::from_int(88000000), 0x400C, 0x92935379E2E4F723u},
        {"5e9", Real::from_int(5000000000), 0x400F, 0x8A1B56CC97927C10u},
        {"2e10", Real::from_int(20000000000), 0x4010, 0x8A1B56CC97927C10u},
        {"the smallest denormal, 2^-16445", Real::from_parts(false, 0, 1), 0x1FE0, 0xB504F333F9DE6484u},
        {"the denormal 2^-16444", Real::from_parts(false, 0, 2), 0x1FE1, one_bit},
        {"the pseudo-denormal 2^-16382", Real::from_parts(false, 0, one_bit), 0x2000, one_bit},
        {"the largest", Real::largest(), 0x5FFE, ones},
        {"4 - 2^-62: all ones", Real::from_parts(false, 0x4000, ones), 0x3FFF, ones},
        {"1 + 2^-63: up to 1", Real::from_parts(false, 0x3FFF, one_bit | 1), 0x3FFF, one_bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_bits(extended::sqrt(c.x), false, c.exponent, c.significand);
    }
}

TEST(ExtendedSquareRoot, SpecialValuesAsTheX87) {
    const Real zero, inf = Real::infinity(), one = Real::from_int(1);
    expect_bits(extended::sqrt(zero), false, 0, 0);
    expect_bits(extended::sqrt(-zero), true, 0, 0);
    expect_bits(extended::sqrt(inf), false, 0x7FFF, one_bit);
    for (const Real invalid : {-one, -inf, Real::from_parts(true, 0, 1), Real::from_parts(true, 0, one_bit),
                               Real::from_parts(false, 16383, 1), Real::from_parts(false, 0x7FFF, 0),
                               Real::from_parts(false, 0x7FFF, 5)})
        EXPECT_EQ(extended::sqrt(invalid).bytes(), default_nan.bytes()) << std::hex << invalid.significand();
    // A NaN comes back quietened, sign and payload kept, a negative one too.
    expect_bits(extended::sqrt(Real::from_parts(true, 0x7FFF, one_bit | 5)), true, 0x7FFF,
                one_bit | (one_bit >> 1) | 5);
    expect_bits(extended::sqrt(Real::quiet_nan()), false, 0x7FFF, one_bit | (one_bit >> 1));
}

TEST(ExtendedComparisons, NanAndInvalidEncodingsAreUnordered) {
    const Real nan = default_nan, one = Real::from_int(1), zero;
    const Real unnormal = Real::from_parts(false, 16383, 1);
    for (Real odd : {nan, unnormal}) {
        EXPECT_FALSE(odd == odd);
        EXPECT_TRUE(odd != odd);
        EXPECT_FALSE(odd < one || odd <= one || odd > one || odd >= one);
        EXPECT_FALSE(one < odd || one <= odd || one > odd || one >= odd);
    }
    EXPECT_TRUE(zero == -zero);
    EXPECT_TRUE(-one < zero && zero < one && -one < -zero);
    EXPECT_TRUE(Real::from_int(-3) < Real::from_int(-2));
    // A pseudo-denormal equals the normal number of the same significand at exponent 1.
    EXPECT_TRUE(Real::from_parts(false, 0, one_bit) == Real::from_parts(false, 1, one_bit));
    EXPECT_TRUE(Real::from_parts(false, 0, 5) < Real::from_parts(false, 1, one_bit));
}

TEST(ExtendedTruncation, TowardZeroWithTheIndefiniteOutOfRange) {
    struct Case {
        Real x;
        std::int32_t want;
    } cases[] = {
        {Real::from_double(2.9), 2},
        {Real::from_double(-2.9), -2},
        {Real::from_double(0.999), 0},
        {Real::from_int(2147483647), 2147483647},
        {Real::from_double(2147483647.75), 2147483647},
        {Real::from_int(2147483648), INT32_MIN},
        {Real::from_double(-2147483648.5), INT32_MIN},  // still in range: truncates to -2^31
        {Real::from_int(-2147483649), INT32_MIN},
        {Real::from_parts(false, 0x7FFF, one_bit), INT32_MIN},
        {default_nan, INT32_MIN},
        {Real::quiet_nan(), INT32_MIN},
        {Real::from_parts(false, 0, 1), 0},
        {1000.9_ext, 1000},
        {-1000.9_ext, -1000},
        {2147483647.9_ext, 2147483647},
        {-2147483648.9_ext, INT32_MIN},  // in range too: -2^31 itself
        {3e9_ext, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(extended::trunc32(c.x), c.want) << c.x.to_double();
}

TEST(ExtendedFixed3, KeepsEveryDigit) {
    const Real thousand = Real::from_float(1000.0f);
    struct Case {
        Real x;
        const char* text;
    } cases[] = {
        {0.0_ext, "0.000"},
        {1.0_ext, "1.000"},
        {Real::from_int(10000) / thousand, "10.000"},
        {8800.0_ext / 1000.0_ext, "8.800"},
        {0.011467_ext, "0.011"},
        {0.0004_ext, "0.000"},
        {0.0006_ext, "0.001"},
        {-1.5_ext, "-1.500"},
        {123456.7894_ext, "123456.789"},
        {999.9996_ext, "1000.000"},
        {Real::from_double(10.5) / thousand, "0.010"},  // cleared bits put it below the tie
        {-0.0004_ext, "-0.000"},
        {Real::from_double(-0.0004), "-0.000"},
        {-Real{}, "0.000"},
        {Real::from_parts(true, 0, 15), "0.000"},  // a denormal cleared to zero: no sign
        {1e15_ext, "1000000000000000.000"},
        {1e20_ext, "100000000000000000000.000"},
        {Real::from_parts(false, 16383 + 70, one_bit), "1180591620717411303424.000"},
        {Real::from_parts(false, 16383 + 64, one_bit), "18446744073709551616.000"},
        {Real::infinity(), "INF"},
        {Real::from_parts(true, 0x7FFF, one_bit), "-INF"},
        {Real::from_parts(false, 16383, 1), "NAN"},
        {Real::quiet_nan(), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(extended::fixed3(c.x), c.text) << c.x.to_double();
    const std::string digits = extended::fixed3(Real::largest());
    EXPECT_EQ(digits.size(), 4933u + 4u);
    EXPECT_EQ(digits.substr(0, 10), "1189731495");
    EXPECT_EQ(digits.substr(digits.size() - 12), "75321600.000");  // of 2^16384 - 2^16324, exact
}

TEST(ExtendedFixed3, ClearsTheLowestFourSignificandBitsBeforeRounding) {
    // 0.0105 rounds up as the exact value would; with bits 0-3 cleared it rounds down. So does
    // the extended real just above 0.0005.
    const Real half = 0.0005_ext;
    const Real just_above_half = Real::from_parts(false, half.biased_exponent(), half.significand() + 1);
    EXPECT_EQ(extended::fixed3(0.0105_ext), "0.010");
    EXPECT_EQ(extended::fixed3(just_above_half), "0.000");
    EXPECT_EQ(extended::fixed3(2.0005_ext), "2.000");
}

#ifdef __SIZEOF_INT128__
#include "extended/wide.h"

// The 32-bit-halves product is what i386 runs; here it is checked against the compiler's own.
TEST(WideIntegers, ProductAndQuotientAgainstTheCompilersInt128) {
    __extension__ typedef unsigned __int128 u128;
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
        const u128 p = static_cast<u128>(a) * b;
        const auto halves = extended::wide::multiply_by_halves(a, b);
        ASSERT_EQ(halves.hi, static_cast<std::uint64_t>(p >> 64)) << a << " * " << b;
        ASSERT_EQ(halves.lo, static_cast<std::uint64_t>(p)) << a << " * " << b;

        const std::uint64_t d = rng() | (std::uint64_t{1} << 63);
        const std::uint64_t hi = i % 3 == 0 ? d - 1 : rng() % d, lo = rng();
        const u128 n = (static_cast<u128>(hi) << 64) | lo;
        std::uint64_t rem;
        const std::uint64_t q = extended::wide::divide(hi, lo, d, rem);
        ASSERT_EQ(q, static_cast<std::uint64_t>(n / d)) << hi << ":" << lo << " / " << d;
        ASSERT_EQ(rem, static_cast<std::uint64_t>(n % d));
    }
}

TEST(WideIntegers, SquareRootIsTheFloorWithItsRemainder) {
    __extension__ typedef unsigned __int128 u128;
    std::mt19937_64 rng(12);
    const std::uint64_t ones = ~std::uint64_t{0};
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t hi = rng() | (std::uint64_t{1} << 62), lo = rng();
        // the ends of the range, and squares and their neighbours
        if (i == 0) hi = ones, lo = ones;
        if (i == 1) hi = std::uint64_t{1} << 62, lo = 0;
        if (i % 5 == 2) {
            const std::uint64_t r = rng() | (std::uint64_t{1} << 63);
            const u128 sq = static_cast<u128>(r) * r - (i % 3) + 1;
            hi = static_cast<std::uint64_t>(sq >> 64);
            lo = static_cast<std::uint64_t>(sq);
        }
        const u128 n = (static_cast<u128>(hi) << 64) | lo;
        extended::wide::U128 rem;
        const std::uint64_t root = extended::wide::square_root(hi, lo, rem);
        const u128 square = static_cast<u128>(root) * root;
        ASSERT_LE(square, n) << hi << ":" << lo;
        ASSERT_TRUE(root == ones || static_cast<u128>(root + 1) * (root + 1) > n) << hi << ":" << lo;
        ASSERT_EQ((static_cast<u128>(rem.hi) << 64) | rem.lo, n - square) << hi << ":" << lo;
    }
}
#endif
