// The E series of standard values (IEC 60063): their names, one decade of each, and every
// decade of a series walked as one ascending sequence of steps.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace calc {

enum class Series {
    E6,
    E12,
    E24,
    E48,
    E96
};

// "E12" or "e12" and so on; nullopt for anything else.
std::optional<Series> series_named(std::string_view name);
std::string_view series_name(Series s);

// One decade of the series in ascending order: two digits (10 to 82) for E6 to E24, three
// (100 to 976) for E48 and E96.
std::span<const int> series_values(Series s);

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
