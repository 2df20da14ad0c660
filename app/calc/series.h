// The E series of standard values (IEC 60063): their names, one decade of each, and every
// decade of a series walked as one ascending sequence of steps.
#pragma once

#include <optional>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace calc {

enum class Series {
    E6,
    E12,
    E24,
    E48,
    E96
};

// IEC 60063. E24 keeps its historic values (2.7 to 4.7 and 8.2 lie off the geometric series);
// E12 and E6 take every second value of the series above them, E48 every second of E96.
inline constexpr int e6_decade[] = {10, 15, 22, 33, 47, 68};
inline constexpr int e12_decade[] = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
inline constexpr int e24_decade[] = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                     33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
inline constexpr int e48_decade[] = {100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169,
                                     178, 187, 196, 205, 215, 226, 237, 249, 261, 274, 287, 301,
                                     316, 332, 348, 365, 383, 402, 422, 442, 464, 487, 511, 536,
                                     562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
inline constexpr int e96_decade[] = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143, 147, 150, 154, 158,
    162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255,
    261, 267, 274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412,
    422, 432, 442, 453, 464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
    681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};

// Everything the program knows of a series, and so everything that lists the series (the
// options, their help and messages, the tolerances, the searches) reads it from here.
struct SeriesRow {
    Series series;
    std::string_view name;
    // One decade in ascending order: two digits (10 to 82) or three (100 to 976).
    std::span<const int> decade;
    // Per cent: the tolerance parts of the series are sold with.
    double usual_tolerance_pct;
    // Whether R may be chosen from it (--r-series).
    bool for_resistors;
};

// In the enum's order, the series' own: from the coarsest to the finest.
inline constexpr SeriesRow series_rows[] = {
    {Series::E6, "E6", e6_decade, 20, false},
    {Series::E12, "E12", e12_decade, 10, false},
    {Series::E24, "E24", e24_decade, 5, true},
    {Series::E48, "E48", e48_decade, 2, false},
    {Series::E96, "E96", e96_decade, 1, true},
};

inline constexpr Series default_capacitor_series = Series::E12;
inline constexpr Series default_resistor_series = Series::E96;

// The most values any series has in a decade.
inline constexpr std::size_t most_values_per_decade = [] {
    std::size_t most = 0;
    for (const SeriesRow& row : series_rows) most = row.decade.size() > most ? row.decade.size() : most;
    return most;
}();

const SeriesRow& series_row(Series s);

// "E12" or "e12" and so on; nullopt for anything else.
std::optional<Series> series_named(std::string_view name);
std::string_view series_name(Series s);

// One decade of the series in ascending order (SeriesRow::decade).
std::span<const int> series_values(Series s);

// The names as a text lists them: "E6, E12, E24, E48, E96", or of the series R may come from.
std::string series_list(bool for_resistors_only = false);
// Each name with its usual tolerance: "E6 20, E12 10, E24 5, E48 2, E96 1".
std::string usual_tolerances_list();

// A standard value, digits × 10^exponent10 farads or ohms.
struct StandardValue {
    int digits = 0;
    int exponent10 = 0;
    // The nearest double.
    double value() const;
    bool operator==(const StandardValue&) const = default;
};

// The series over all decades as one sequence: step 0 is 1 (10 × 10^-1 or 100 × 10^-2), the
// series' size in steps further is 10, step -1 the last value below 1. Each step's value is
// larger than the one before.
StandardValue series_step(Series s, long step);

// The first step whose value is x or more, for a finite x > 0.
long first_step_at_or_above(Series s, double x);

// digits × 10^exponent10 as the nearest double.
double times_power_of_ten(long long digits, int exponent10);

}  // namespace calc
