// The doubles of JSON and CSV and the four-digit figures come from our own exact printer. Here
// it is held against Google's double-conversion (the library these figures came from before)
// and against glibc's printf, which rounds a double's exact value to nearest even: random bit
// patterns of every exponent, the program's own range, and every double the program prints
// for a table of designs.
#include <double-conversion/double-conversion.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "app/calc/double_text.h"
#include "app/calc/streams.h"
#include "app/calc_mode.h"
#include "app/options.h"
#include "extended/bit_cast.h"
#include "support/temp_dir.h"

namespace {

std::string library_shortest(double x) {
    char buffer[64];
    double_conversion::StringBuilder builder(buffer, sizeof buffer);
    double_conversion::DoubleToStringConverter::EcmaScriptConverter().ToShortest(x, &builder);
    return std::string(buffer, static_cast<std::size_t>(builder.position()));
}

// glibc's digits of x rounded to `count` significant digits, and where the point falls.
calc::DecimalDigits printf_rounded(double x, int count) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", count - 1, x);
    calc::DecimalDigits d;
    const char* p = buffer;
    d.negative = *p == '-';
    if (d.negative) ++p;
    for (; *p != 'e'; ++p)
        if (*p != '.') d.digits = d.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    d.count = count;
    d.point = std::atoi(p + 1) + 1;
    return d;
}

bool same(const calc::DecimalDigits& a, const calc::DecimalDigits& b) {
    return a.digits == b.digits && a.count == b.count && a.point == b.point && a.negative == b.negative;
}

// Finite doubles: every bit pattern alike, or log-uniform over the program's figures.
class Doubles {
public:
    double any() {
        for (;;) {
            const double x = extended::bit_cast<double>(random_());
            if (std::isfinite(x) && x != 0) return x;
        }
    }
    double figure() { return std::pow(10.0, std::uniform_real_distribution<double>(-14.0, 9.0)(random_)); }
    int count() { return std::uniform_int_distribution<int>(1, 17)(random_); }

private:
    std::mt19937_64 random_{20270102};
};

constexpr int samples = 1 << 20;

TEST(ShortestText, IsTheLibrarysOnRandomDoubles) {
    Doubles doubles;
    int differ = 0;
    for (int i = 0; i < samples && differ < 10; ++i) {
        for (double x : {doubles.any(), doubles.figure()}) {
            const std::string ours = calc::shortest_text(x), theirs = library_shortest(x);
            if (ours != theirs) {
                ++differ;
                ADD_FAILURE() << std::hexfloat << x << ": " << ours << " against " << theirs;
            }
        }
    }
}

TEST(ShortestText, EdgesOfTheRangeAndTheForm) {
    const double edges[] = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
                            1.7976931348623157e308, 1e21, 1e-6, 1e-7, 123456789012345680000.0,
                            0.1, 1.0 / 3.0, 9007199254740993.0, 9400.0, 1.1467391304347826e-11,
                            0x1p-1022, 0x1p52, 0x1p53, 0x1p54, 1e23, 8.41e21, 5e-310};
    for (double x : edges) {
        EXPECT_EQ(calc::shortest_text(x), library_shortest(x)) << std::hexfloat << x;
        EXPECT_EQ(calc::shortest_text(-x), library_shortest(-x)) << std::hexfloat << -x;
    }
    // Every power of two, where the double below lies nearer than the one above.
    for (int e = -1074; e <= 1023; ++e) EXPECT_EQ(calc::shortest_text(std::ldexp(1.0, e)), library_shortest(std::ldexp(1.0, e))) << e;
    EXPECT_EQ(calc::shortest_text(std::nan("")), "NaN");
    EXPECT_EQ(calc::shortest_text(-HUGE_VAL), "-Infinity");
}

TEST(RoundedDigits, AreGlibcsCorrectlyRoundedDigits) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the witness is glibc's printf, which rounds exactly; other C libraries may not";
#endif
    Doubles doubles;
    int differ = 0;
    for (int i = 0; i < samples && differ < 10; ++i) {
        for (double x : {doubles.any(), doubles.figure()}) {
            const int count = i % 2 ? 4 : doubles.count();
            if (!same(calc::rounded_digits(x, count), printf_rounded(x, count))) {
                ++differ;
                const calc::DecimalDigits d = calc::rounded_digits(x, count);
                ADD_FAILURE() << std::hexfloat << x << " to " << count << " digits: " << d.digits << " e" << d.point;
            }
        }
    }
    // Exact ties go to the even digit: 0.125 and 0.375 to two digits, 1234.5 and 1235.5 to four.
    for (double x : {0.125, 0.375, 1234.5, 1235.5, 99995.0, 0.5, 2.5, 1e23})
        for (int count = 1; count <= 17; ++count)
            EXPECT_TRUE(same(calc::rounded_digits(x, count), printf_rounded(x, count))) << x << " to " << count;
}

// The plot's and the deck's numbers: printf's forms, digit for digit what glibc writes.
TEST(FixedAndGeneralText, AreGlibcsPrintf) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the witness is glibc's printf, which rounds exactly; other C libraries may not";
#endif
    Doubles doubles;
    char buffer[1100];
    int differ = 0;
    auto check = [&](double x, const char* form, int n, const std::string& ours) {
        std::snprintf(buffer, sizeof buffer, form, n, x);
        if (ours != buffer && ++differ < 10) ADD_FAILURE() << std::hexfloat << x << " " << form << n << ": " << ours << " against " << buffer;
    };
    for (int i = 0; i < samples / 4; ++i) {
        for (double x : {doubles.any(), doubles.figure(), std::round(doubles.figure()) / 8, -doubles.figure()}) {
            const int n = i % 13;
            check(x, "%.*g", n, calc::general_text(x, n));
            if (std::fabs(x) < 1e30 || i % 64 == 0) check(x, "%.*f", n, calc::fixed_text(x, n));
        }
    }
    for (double x : {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 1e-5, 1e-4, 9.9999e-5, 99999.5, 1e15, 123456.0, 1e300,
                     HUGE_VAL, -HUGE_VAL, std::nan("")})
        for (int n = 0; n <= 17; ++n) {
            check(x, "%.*g", n, calc::general_text(x, n));
            check(x, "%.*f", n, calc::fixed_text(x, n));
        }
}

// Every number of the JSON the program writes for a table of designs (CSV's come from the same
// printer, but its fields are not typed), read back and printed by the library: the same text.
TEST(ShortestText, EveryNumberTheProgramWritesIsTheLibrarys) {
    support::TempDir dir;
    std::string lines;
    std::mt19937_64 random(7);
    for (int i = 0; i < 400; ++i) {
        const double fu = std::pow(10.0, std::uniform_real_distribution<double>(1.0, 5.0)(random));
        const double fo = std::min(fu * std::uniform_real_distribution<double>(1.01, 20.0)(random), 499999.0);
        const double r = std::pow(10.0, std::uniform_real_distribution<double>(2.0, 6.0)(random));
        char line[96];
        std::snprintf(line, sizeof line, "%.0f %.0f %.0f\n", fu, fo, r);
        lines += line;
    }
    {
        std::FILE* f = std::fopen((dir / "in").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(lines.c_str(), f);
        std::fclose(f);
    }
    int numbers = 0;
    for (const char* format : {"json"}) {
        const char* argv[] = {"quorvel", "-c", "-", "--format", format, "--monte-carlo", nullptr};
        const app::CommandLine c = app::parse_command_line(6, const_cast<char**>(argv));
        const int in = ::open((dir / "in").c_str(), O_RDONLY);
        const int out_fd = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(in, 0);
        ASSERT_GE(out_fd, 0);
        {
            calc::Output out(out_fd), err(STDERR_FILENO);
            ASSERT_EQ(app::run_calc(c, in, out, err), 0);
        }
        ::close(in);
        ::close(out_fd);
        std::FILE* f = std::fopen((dir / "out").c_str(), "r");
        ASSERT_TRUE(f);
        std::string text;
        for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
        std::fclose(f);
        // Numbers stand alone between the separators of either format.
        for (std::size_t i = 0; i < text.size();) {
            const bool starts = (text[i] == '-' || (text[i] >= '0' && text[i] <= '9')) &&
                                (i == 0 || std::strchr(":,[\n", text[i - 1]));
            if (!starts) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && std::strchr("0123456789.-+e", text[end])) ++end;
            if (end == text.size() || std::strchr(",}]\n", text[end])) {
                const std::string token = text.substr(i, end - i);
                EXPECT_EQ(token, library_shortest(std::strtod(token.c_str(), nullptr))) << format;
                ++numbers;
            }
            i = end;
        }
    }
    EXPECT_GT(numbers, 300 * 40);
}

}  // namespace
