#include "series.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace calc {

namespace {

constexpr bool rows_in_enum_order() {
    for (std::size_t i = 0; i < std::size(series_rows); ++i)
        if (static_cast<std::size_t>(series_rows[i].series) != i) return false;
    return true;
}
static_assert(rows_in_enum_order(), "series_rows must list every series once, in the enum's order");

}  // namespace

const SeriesRow& series_row(Series s) { return series_rows[static_cast<std::size_t>(s)]; }

std::optional<Series> series_named(std::string_view name) {
    for (const SeriesRow& row : series_rows) {
        const std::string_view n = row.name;
        if (name.size() == n.size() && (name[0] == 'E' || name[0] == 'e') && name.substr(1) == n.substr(1))
            return row.series;
    }
    return std::nullopt;
}

std::string_view series_name(Series s) { return series_row(s).name; }

std::span<const int> series_values(Series s) { return series_row(s).decade; }

std::string series_list(bool for_resistors_only) {
    std::string list;
    for (const SeriesRow& row : series_rows) {
        if (for_resistors_only && !row.for_resistors) continue;
        if (!list.empty()) list += ", ";
        list += row.name;
    }
    return list;
}

std::string usual_tolerances_list() {
    std::string list;
    for (const SeriesRow& row : series_rows) {
        if (!list.empty()) list += ", ";
        list += std::string(row.name) + " " + std::to_string(static_cast<int>(row.usual_tolerance_pct));
    }
    return list;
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
