// log10_of, exp10_of and atan2_of: exact where the true result is a double, the special values,
// and, where long double is wider than double, a million random cases each against the C
// library's long double functions, whose results decide the correctly rounded double wherever
// they lie clear of a half-way point.
#include "extended/elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using extended::atan2_of;
using extended::exp10_of;
using extended::log10_of;

namespace {

// 10^k as the correctly rounded double, by the C library's reader.
double power_of_ten(int k) { return std::strtod(("1e" + std::to_string(k)).c_str(), nullptr); }

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Log10Of, IsTheIntegerAtEveryPowerOfTen) {
    for (int k = -307; k <= 308; ++k) EXPECT_EQ(log10_of(power_of_ten(k)), k) << "10^" << k;
    EXPECT_TRUE(same_bits(log10_of(1.0), 0.0));
}

// Every integer power of ten is the double that reading "1eK" gives, denormals included: exact
// from 10^0 to 10^22, correctly rounded elsewhere.
TEST(Exp10Of, IsTheCorrectlyRoundedPowerAtEveryInteger) {
    for (int k = -323; k <= 308; ++k) EXPECT_EQ(exp10_of(k), power_of_ten(k)) << "10^" << k;
    EXPECT_EQ(exp10_of(22), 1e22);
    EXPECT_EQ(exp10_of(-22), 1e-22);
}

TEST(Elementary, SpecialValuesAndTheEndsOfTheRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double least = std::numeric_limits<double>::denorm_min();
    struct Case {
        double x, log10, exp10;
    } cases[] = {
        {0.0, -inf, 1.0},
        {-0.0, -inf, 1.0},
        {inf, inf, inf},
        {2.0, 0.3010299956639812, 100.0},
        {3.0, 0.47712125471966244, 1000.0},
        {0.5, -0.3010299956639812, 3.1622776601683795},
        {8800.0, 3.9444826721501687, inf},
        {least, -323.3062153431158, 1.0},  // 10^tiny is 1 to the nearest
        {std::numeric_limits<double>::min(), -307.6526555685888, 1.0},
        {std::numeric_limits<double>::max(), 308.25471555991675, inf},
        {308.25, 2.4889030852677694, 1.7782794100389228e308},
        {309.0, 2.4899584794248346, inf},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_bits(log10_of(c.x), c.log10)) << c.x << ": " << log10_of(c.x);
        EXPECT_TRUE(same_bits(exp10_of(c.x), c.exp10)) << c.x << ": " << exp10_of(c.x);
    }
    for (double x : {-least, -1.0, -inf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(std::isnan(log10_of(x))) << x;
    EXPECT_TRUE(std::isnan(exp10_of(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(same_bits(exp10_of(-inf), 0.0));
    EXPECT_TRUE(same_bits(exp10_of(-324.0), 0.0));  // below half the least denormal
    EXPECT_EQ(exp10_of(-323.5), least);             // above it
}

// The axes, the diagonals, the zeros with their signs and the infinities, as C's atan2 has
// them; the angles are the doubles nearest π and its quarters.
TEST(Atan2Of, AxesDiagonalsZerosAndInfinities) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double pi = 0x1.921fb54442d18p+1, half = 0x1.921fb54442d18p+0, quarter = 0x1.921fb54442d18p-1;
    constexpr double three_quarters = 0x1.2d97c7f3321d2p+1;
    constexpr double least = std::numeric_limits<double>::denorm_min();
    struct Case {
        double y, x, angle;
    } cases[] = {
        {0.0, 1.0, 0.0},
        {-0.0, 1.0, -0.0},
        {0.0, 0.0, 0.0},
        {-0.0, 0.0, -0.0},
        {0.0, -0.0, pi},
        {-0.0, -0.0, -pi},
        {0.0, -1.0, pi},
        {-0.0, -1.0, -pi},
        {1.0, 0.0, half},
        {1.0, -0.0, half},
        {-1.0, 0.0, -half},
        {-1.0, -0.0, -half},
        {1.0, 1.0, quarter},
        {-1.0, 1.0, -quarter},
        {1.0, -1.0, three_quarters},
        {-1.0, -1.0, -three_quarters},
        {3e300, 3e300, quarter},
        {least, -least, three_quarters},
        {inf, 1.0, half},
        {-inf, -1.0, -half},
        {inf, inf, quarter},
        {-inf, inf, -quarter},
        {inf, -inf, three_quarters},
        {-inf, -inf, -three_quarters},
        {1.0, inf, 0.0},
        {-1.0, inf, -0.0},
        {1.0, -inf, pi},
        {-1.0, -inf, -pi},
        {least, 1e300, 0.0},
        {-least, 1e300, -0.0},
        {least, 1.0, least},
        {1e300, least, half},
        {least, -1e300, pi},
        // Beyond the series' reach the angle is the quotient, rounded once.
        {0x1p-600, 1.0, 0x1p-600},
        {-3.0, 0x1.8p+700, -0x1p-699},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_bits(atan2_of(c.y, c.x), c.angle)) << c.y << ", " << c.x << ": " << atan2_of(c.y, c.x);
    }
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {0.0, 1.0, -inf}) {
        EXPECT_TRUE(std::isnan(atan2_of(nan, v))) << v;
        EXPECT_TRUE(std::isnan(atan2_of(v, nan))) << v;
    }
}

#if __LDBL_MANT_DIG__ >= 64

namespace {

// The double nearest the true value v, from an approximation r of v within 2^-61 of it,
// relatively: that of r, unless r lies so near a half-way point between two doubles that v
// may lie on the other side (then false, and the case is left out).
bool correctly_rounded(long double r, double& out) {
    const double d = static_cast<double>(r);
    if (r == 0) {  // log10 1, exactly
        out = d;
        return true;
    }
    const long double neighbour = std::nextafter(d, r < d ? -HUGE_VAL : HUGE_VAL);
    const long double half_way = (d + static_cast<long double>(neighbour)) / 2;  // exact
    if (std::fabs(r - half_way) <= std::ldexp(1.0L, std::ilogb(r) - 61)) return false;
    out = d;
    return true;
}

class Arguments {
public:
    explicit Arguments(std::uint64_t seed) : rng_(seed) {}
    double unit() { return std::ldexp(static_cast<double>(rng_() >> 11), -53); }

    // Above zero: any double's bits, the program's frequencies and parts, near 1.
    double positive(int i) {
        switch (i % 3) {
            case 0: {
                const std::uint64_t bits = (rng_() >> 1) % 0x7FF0000000000000u;
                double x;
                std::memcpy(&x, &bits, sizeof x);
                return x == 0 ? 1.5 : x;
            }
            case 1: return std::exp(unit() * 32 - 6);
            default: return 1 + (unit() - 0.5) * std::ldexp(1.0, -static_cast<int>(rng_() % 53));
        }
    }

    // The exponents a plot needs, small ones and the whole range.
    double exponent(int i) {
        switch (i % 3) {
            case 0: return unit() * 600 - 300;
            case 1: return unit() * 20 - 10;
            default: return (unit() - 0.5) * std::ldexp(1.0, -static_cast<int>(rng_() % 60));
        }
    }

private:
    std::mt19937_64 rng_;
};

struct Tally {
    int checked = 0, left_out = 0, wrong = 0;
    std::string first;
    void add(double x, double mine, long double reference) { add(std::to_string(x), mine, reference); }
    void add(const std::string& x, double mine, long double reference) {
        double want;
        if (!correctly_rounded(reference, want)) {
            ++left_out;
            return;
        }
        ++checked;
        if (!same_bits(mine, want) && wrong++ < 5)
            first += x + ": " + std::to_string(mine) + " for " + std::to_string(want) + "\n";
    }
};

// The x87's long double functions are quick; the 128-bit ones elsewhere are done in software.
constexpr int cases = __LDBL_MANT_DIG__ == 64 ? 1 << 20 : 1 << 15;

}  // namespace

// glibc's x87 log10l and powl lie within 1.3 units of their last place (2^-63) of the true
// value in a check against a 300-bit reference; the 128-bit ones are closer still.
TEST(Elementary, CorrectlyRoundedAgainstTheLongDoubleFunctions) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "Emscripten's C library (musl) works out the 128-bit log10l and powl in double "
                    "precision: no witness here";
#elif defined(_WIN32)
    GTEST_SKIP() << "the witness is the C library's log10l and powl; mingw's are further from the true "
                    "value than the half unit of a double's last place that decides the rounding";
#endif
    Arguments gen(21);
    Tally log10, exp10;
    for (int i = 0; i < cases; ++i) {
        const double x = gen.positive(i), y = gen.exponent(i);
        log10.add(x, log10_of(x), std::log10(static_cast<long double>(x)));
        exp10.add(y, exp10_of(y), std::pow(10.0L, static_cast<long double>(y)));
    }
    for (const Tally* t : {&log10, &exp10}) {
        EXPECT_EQ(t->wrong, 0) << t->first;
        EXPECT_LT(t->left_out, cases / 100) << t->checked;  // the reference decides nearly every case
    }
}

namespace {

// (x, y) for atan2: any doubles' bits, with either sign, ratios near 1 and near each eighth
// (where the reduction's argument nearly vanishes), the plot's real and imaginary parts of a
// band filter's response, and ratios far from 1.
void point(std::mt19937_64& rng, int i, double& y, double& x) {
    const auto unit = [&] { return std::ldexp(static_cast<double>(rng() >> 11), -53); };
    const auto sign = [&] { return (rng() & 1) ? -1.0 : 1.0; };
    switch (i % 5) {
        case 0: {
            std::uint64_t bits[2] = {rng() % 0x7FF0000000000000u, rng() % 0x7FF0000000000000u};
            std::memcpy(&y, &bits[0], sizeof y);
            std::memcpy(&x, &bits[1], sizeof x);
            break;
        }
        case 1:
            x = std::exp(unit() * 40 - 20);
            y = x * (1 + (unit() - 0.5) * std::ldexp(1.0, -static_cast<int>(rng() % 53)));
            break;
        case 2:
            x = 8 * std::exp(unit() * 40 - 20);
            y = x / 8 * (static_cast<double>(rng() % 9) + (unit() - 0.5) * std::ldexp(1.0, -static_cast<int>(rng() % 53)));
            break;
        case 3: {
            // H = −2Q²·jν/(1 − ν² + jν/Q), ν = f/F0 over a few decades, Q from 0.5 to 1000.
            const double q = std::exp(unit() * 7.6 - 0.7), nu = std::exp(unit() * 14 - 7);
            const double re = 1 - nu * nu, im = nu / q, d = re * re + im * im;
            x = -2 * q * q * nu * im / d;
            y = -2 * q * q * nu * re / d;
            break;
        }
        default:
            x = std::exp(unit() * 40 - 20);
            y = x * std::ldexp(1 + unit(), static_cast<int>(rng() % 200) - 100);
    }
    y *= sign();
    x *= sign();
}

}  // namespace

TEST(Atan2Of, CorrectlyRoundedAgainstTheLongDoubleFunction) {
    std::mt19937_64 rng(25);
    Tally tally;
    for (int i = 0; i < cases; ++i) {
        double y, x;
        point(rng, i, y, x);
        char name[64];
        std::snprintf(name, sizeof name, "%a, %a", y, x);
        tally.add(name, atan2_of(y, x), std::atan2(static_cast<long double>(y), static_cast<long double>(x)));
    }
    EXPECT_EQ(tally.wrong, 0) << tally.first;
    EXPECT_LT(tally.left_out, cases / 100) << tally.checked;
}

#else

TEST(Elementary, CorrectlyRoundedAgainstTheLongDoubleFunctions) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "Emscripten's C library (musl) works out the 128-bit log10l and powl in double "
                    "precision: no witness here";
#endif
    GTEST_SKIP() << "long double is no wider than double here";
}

TEST(Atan2Of, CorrectlyRoundedAgainstTheLongDoubleFunction) {
    GTEST_SKIP() << "long double is no wider than double here";
}

#endif
