// The decimal reader against the host's strtold, which rounds exactly on glibc and holds the
// x87 format on x86: same sign, exponent and significand for every case.
#include "extended/decimal.h"

#include "extended/extended.h"
#include "support/x87.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// A result by its fields, so that each case states the exact bits (and -0 is not +0).
struct Fields {
    bool negative = false;
    std::uint16_t biased_exponent = 0;
    std::uint64_t significand = 0;
    bool operator==(const Fields&) const = default;
};

Fields fields_of(extended::Real x) { return {x.negative(), x.biased_exponent(), x.significand()}; }

Fields nearest_extended(bool negative, std::string_view digits, int exponent10) {
    return fields_of(extended::from_decimal(negative, digits, exponent10));
}

// Digits and decimal exponent of a plain decimal "123.456" (no sign).
extended::Real value(const std::string& s) {
    std::string digits;
    int exponent10 = 0;
    bool fraction = false;
    for (char c : s) {
        if (c == '.') {
            fraction = true;
        } else {
            digits += c;
            if (fraction) --exponent10;
        }
    }
    return extended::from_decimal(false, digits, exponent10);
}

Fields read(const std::string& s) { return fields_of(value(s)); }

}  // namespace

TEST(NearestExtended, ExactValues) {
    // 10000 is 0x9C40 << 50 with exponent 13; the settings file's own example.
    EXPECT_EQ(read("10000"), (Fields{false, 0x400C, 0x9C40000000000000}));
    EXPECT_EQ(read("1"), (Fields{false, 0x3FFF, 0x8000000000000000}));
    EXPECT_EQ(read("0.5"), (Fields{false, 0x3FFE, 0x8000000000000000}));
    EXPECT_EQ(read("000"), (Fields{false, 0, 0}));
    EXPECT_EQ(nearest_extended(true, "", 0), (Fields{true, 0, 0}));
    // 2^64 - 1 needs 64 bits and fits; 2^64 + 1 is a tie and goes to the even 2^64.
    EXPECT_EQ(read("18446744073709551615"), (Fields{false, 0x403E, ~0ull}));
    EXPECT_EQ(read("18446744073709551617"), (Fields{false, 0x403F, 1ull << 63}));
    // 2^64 + 3 is a tie between an odd and an even significand: up to the even one.
    EXPECT_EQ(read("18446744073709551619"), (Fields{false, 0x403F, (1ull << 63) + 2}));
    EXPECT_EQ(read("18446744073709551618.000000000000000000000000000001"),
              (Fields{false, 0x403F, (1ull << 63) + 1}));
}

TEST(NearestExtended, Ordering) {
    EXPECT_TRUE(value("9.999999999999999999") < value("10"));
    EXPECT_FALSE(value("10") < value("10"));
    EXPECT_TRUE(value("0") < value("0.0001"));
    EXPECT_TRUE(value("500000") < value("500000.00000000001"));
}

TEST(NearestExtended, EveryDoubleWrittenOutInFullIsReadBackExactly) {
    // A double's exact decimal expansion names an extended real exactly; on every machine.
    std::mt19937_64 rng(1222);
    std::uniform_real_distribution<double> within(9.0, 1100000.0);
    for (int n = 0; n < 2000; ++n) {
        double d = n % 2 ? within(rng) : std::ldexp(within(rng), -40);
        char buf[256];
        std::snprintf(buf, sizeof buf, "%.120f", d);  // every bit of these: places to 2^-100
        extended::Real want = extended::Real::from_double(d);
        EXPECT_EQ(read(buf), fields_of(want))
            << buf;
        if (HasFailure()) break;
    }
}

TEST(NearestExtended, AMillionDigits) {
    // Far beyond the range the answer is clear from the count of digits alone; near 1000 only
    // the first digits and whether any other is non-zero count.
    const std::string zeros(1000000, '0');
    EXPECT_EQ(read("1" + zeros), (Fields{false, 0x7FFF, std::uint64_t{1} << 63}));
    EXPECT_EQ(read("0." + zeros + "1"), (Fields{false, 0, 0}));
    EXPECT_EQ(read("1000." + zeros + "1"), read("1000"));
    EXPECT_EQ(read("999." + std::string(1000000, '9')), read("1000"));
}

#ifdef QUORVEL_HAVE_X87

namespace {

Fields host(const std::string& s) {
    return fields_of(x87::from_hardware(std::strtold(s.c_str(), nullptr)));
}

void expect_as_strtold(const std::string& s) {
    EXPECT_EQ(read(s), host(s)) << s;
}

// Decimal strings, for writing down the exact midpoint between two extended reals.
std::string times(const std::string& n, unsigned m, unsigned add = 0) {
    std::string out(n.size(), '0');
    unsigned carry = add;
    for (std::size_t i = n.size(); i-- > 0;) {
        unsigned v = static_cast<unsigned>(n[i] - '0') * m + carry;
        out[i] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    while (carry) {
        out.insert(out.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
    return out;
}

// The exact decimal of the point halfway between x (positive, normal) and the next larger
// extended real: (2 * significand + 1) * 2^(exponent - 64).
std::string midpoint_above(long double x) {
    int e;
    long double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
    auto significand = static_cast<unsigned long long>(std::ldexp(m, 64));
    std::string n = times(std::to_string(significand), 2, 1);
    int power = e - 65;
    for (; power > 0; --power) n = times(n, 2);
    if (power == 0) return n;
    int places = -power;
    for (int i = 0; i < places; ++i) n = times(n, 5);
    if (static_cast<int>(n.size()) <= places) n.insert(0, places - n.size() + 1, '0');
    n.insert(n.size() - places, ".");
    return n;
}

}  // namespace

TEST(NearestExtended, AsStrtoldOnChosenValues) {
    // clang-format off
    const char* cases[] = {
        "10", "11", "10.5", "8800", "15000", "1000.9", "1010.9", "0.1", "3.4", "3400", "8.8",
        "9.999", "10.001", "499999.999", "500000", "500000.001", "1000000", "1000000.0000001",
        "123456.789", "0.3333333333333333333333333333333333333333333333333",
        "299792.458", "0.000000000000000000000000000000000001",
        "123456789012345678901234567890123456789012345678901234567890",
        "9223372036854775808.5", "9223372036854775809.5", "9223372036854775809.4999999999999",
    };
    // clang-format on
    for (const char* c : cases) expect_as_strtold(c);
}

TEST(NearestExtended, AsStrtoldAtTiesAndJustBesideThem) {
    const long double values[] = {10.0L, 10.5L, 1000.9L, 8800.0L, 1e6L, 0.1L, 499999.999L,
                                  3.0L, 65535.0L, 1e25L, 1e-25L};
    for (long double x : values) {
        std::string mid = midpoint_above(x);
        expect_as_strtold(mid);
        std::string below = mid;
        below.back() = '4';  // the midpoint's decimal ends in 5
        expect_as_strtold(below + "99999999999999999999");
        expect_as_strtold(mid + "00000000000000000000000000001");
        // The tie itself goes to the even significand, on either side of x.
        EXPECT_EQ(read(mid).significand % 2, 0u) << mid;
    }
}

TEST(NearestExtended, AsStrtoldWithTailsBeyondTwelveThousandDigits) {
    // Past its 12,000th significant digit a number counts only as zero or not. The midpoint
    // above the smallest normal value has some 11,500 significant digits, the most of any in
    // the range; with a tail of 20,000 more it must still round as strtold rounds it.
    const std::string tail(20000, '0'), nines(20000, '9');
    for (long double x : {LDBL_MIN, 1000.0L, 10.5L, 1e-300L}) {
        std::string mid = midpoint_above(x);
        std::string below = mid;
        below.back() = '4';
        expect_as_strtold(mid + tail);
        expect_as_strtold(mid + tail + "1");
        expect_as_strtold(below + nines);
        EXPECT_NE(read(mid + tail + "1"), read(below + nines)) << x;
    }
}

TEST(NearestExtended, AsStrtoldWithUpToNineteenDigits) {
    // Nineteen digits or fewer and a small exponent take the short way in 128-bit integers.
    std::mt19937_64 rng(191919);
    for (int n = 0; n < 50000; ++n) {
        const int length = 1 + static_cast<int>(rng() % 19);
        std::string digits(1, static_cast<char>('1' + rng() % 9));
        for (int i = 1; i < length; ++i) digits += static_cast<char>('0' + rng() % 10);
        const int exponent10 = static_cast<int>(rng() % 39) - 19;
        const std::string s = digits + "e" + std::to_string(exponent10);
        EXPECT_EQ(nearest_extended(false, digits, exponent10), host(s)) << s;
        if (HasFailure()) break;
    }
    // Ties: an odd n in [2^64/5, 2^65/5) times 10 is twice an odd number of 65 bits, exactly
    // halfway between two extended reals; the even significand takes it.
    for (const char* n : {"3689348814741910325", "3689348814741910327", "7378697629483820645",
                          "5000000000000000001", "5000000000000000003"}) {
        EXPECT_EQ(nearest_extended(false, n, 1), host(std::string(n) + "0")) << n;
        EXPECT_EQ(nearest_extended(false, n, 1).significand % 2, 0u) << n;
    }
}

TEST(NearestExtended, AsStrtoldOnRandomDecimals) {
    std::mt19937_64 rng(20261222);
    auto digit = [&] { return static_cast<char>('0' + rng() % 10); };
    for (int n = 0; n < 20000; ++n) {
        std::string s;
        int whole = 1 + static_cast<int>(rng() % 8), fraction = static_cast<int>(rng() % 30);
        for (int i = 0; i < whole; ++i) s += digit();
        if (fraction) {
            s += '.';
            for (int i = 0; i < fraction; ++i) s += digit();
        }
        expect_as_strtold(s);
        if (HasFailure()) break;
    }
}

TEST(NearestExtended, AsStrtoldHalfwayBetweenTwoDenormals) {
#ifdef _WIN32
    GTEST_SKIP() << "the witness is the C library's strtold; mingw's rounds a tie between two denormals "
                    "away from the even one";
#endif
    // (2k + 1) * 2^-16446 lies exactly halfway between the denormals k and k + 1 (in units of
    // 2^-16445), with nothing left below the half: the tie goes to the even one, and a hair
    // above it goes up.
    std::string power = "1";  // 5^16446, so that n * 10^-16446 is n * 2^-16446
    for (int i = 0; i < 16446; ++i) power = times(power, 5);
    for (unsigned k : {1u, 2u, 6u, 7u}) {
        const std::string n = times(power, 2 * k + 1);
        const std::string mid = "0." + std::string(16446 - n.size(), '0') + n;
        const std::uint64_t even = k % 2 ? k + 1 : k;
        EXPECT_EQ(read(mid), (Fields{false, 0, even})) << k;
        EXPECT_EQ(read(mid + "1"), (Fields{false, 0, k + 1})) << k;
        expect_as_strtold(mid);
        expect_as_strtold(mid + "1");
    }
}

TEST(NearestExtended, AsStrtoldAtTheEndsOfTheRange) {
    // Denormals, the smallest normal value, the largest finite one and beyond it.
    // clang-format off
    const std::pair<const char*, int> cases[] = {
        {"1", -4950}, {"3645199531882474602528405933619419816", -4987},
        {"33621031431120935063", -4951}, {"3362103143112093506", -4950},
        {"1", -4940}, {"5", -4952}, {"1", -4952}, {"18", -4952},
        {"118973149535723176502", 4912}, {"118973149535723176508", 4912}, {"1", 4933},
        {"11897314953572317649", 4913},
    };
    // clang-format on
    for (auto [digits, exponent10] : cases) {
        std::string s = std::string(digits) + "e" + std::to_string(exponent10);
        EXPECT_EQ(nearest_extended(false, digits, exponent10), host(s)) << s;
        EXPECT_EQ(nearest_extended(true, digits, exponent10), host("-" + s)) << s;
    }
}

#endif
