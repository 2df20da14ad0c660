#include "series.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace calc {

namespace {

// IEC 60063. E24 keeps its historic values (2.7 to 4.7 and 8.2 lie off the geometric series);
// E12 and E6 take every second value of the series above them, E48 every second of E96.
constexpr std::array<int, 6> e6 = {10, 15, 22, 33, 47, 68};
constexpr std::array<int, 12> e12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
constexpr std::array<int, 24> e24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                     33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
constexpr std::array<int, 48> e48 = {
    100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169, 178, 187, 196, 205,
    215, 226, 237, 249, 261, 274, 287, 301, 316, 332, 348, 365, 383, 402, 422, 442,
    464, 487, 511, 536, 562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
constexpr std::array<int, 96> e96 = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
    147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
    215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
    316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
    464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
    681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};

constexpr Series all_series[] = {Series::E6, Series::E12, Series::E24, Series::E48, Series::E96};

}  // namespace

std::optional<Series> series_named(std::string_view name) {
    for (Series s : all_series) {
        std::string_view n = series_name(s);
        if (name.size() == n.size() && (name[0] == 'E' || name[0] == 'e') &&
            name.substr(1) == n.substr(1)) {
            return s;
        }
    }
    return std::nullopt;
}

std::string_view series_name(Series s) {
    switch (s) {
        case Series::E6: return "E6";
        case Series::E12: return "E12";
        case Series::E24: return "E24";
        case Series::E48: return "E48";
        case Series::E96: return "E96";
    }
    return "";
}

std::span<const int> series_values(Series s) {
    switch (s) {
        case Series::E6: return e6;
        case Series::E12: return e12;
        case Series::E24: return e24;
        case Series::E48: return e48;
        case Series::E96: return e96;
    }
    return {};
}

double times_power_of_ten(long long digits, int exponent10) {
    // One correctly rounded operation on two exact doubles, while the power of ten is exact
    // (up to 10^22); beyond, the C library's reading of the decimal, correctly rounded too.
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (exponent10 >= -22 && exponent10 <= 22) {
        const double d = static_cast<double>(digits);
        return exponent10 < 0 ? d / powers[-exponent10] : d * powers[exponent10];
    }
    char text[48];
    std::snprintf(text, sizeof text, "%llde%d", digits, exponent10);
    return std::strtod(text, nullptr);
}

double StandardValue::value() const {
    // So that 12 pF is 1.2e-11 exactly as a script would write it.
    return times_power_of_ten(digits, exponent10);
}

StandardValue series_step(Series s, long step) {
    const std::span<const int> values = series_values(s);
    const long n = static_cast<long>(values.size());
    const long decade = step >= 0 ? step / n : -((-step + n - 1) / n);
    const int places = values[0] >= 100 ? 2 : 1;  // digits 100 stand for 1.00
    return {values[static_cast<std::size_t>(step - decade * n)], static_cast<int>(decade) - places};
}

long first_step_at_or_above(Series s, double x) {
    const long n = static_cast<long>(series_values(s).size());
    // 2^e <= x < 2^(e+1) puts x's decade at floor(e·log10 2) or the one above: the search
    // starts a decade below that and ends two above, where the values surely enclose x.
    const int e = std::ilogb(x);
    const long decade = static_cast<long>(std::floor(e * 0.30102999566398120)) - 1;
    long below = decade * n, above = (decade + 3) * n;  // value(below) < x <= value(above)
    while (above - below > 1) {
        const long middle = below + (above - below) / 2;
        if (series_step(s, middle).value() >= x) {
            above = middle;
        } else {
            below = middle;
        }
    }
    return above;
}

}  // namespace calc
