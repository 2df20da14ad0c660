// Doubles as decimal text, decided exactly from their binary value with integer arithmetic
// alone, so that every machine and every C library writes the same digits.
#pragma once

#include <cstdint>
#include <string>

namespace calc {

// A decimal 0.d1d2…dn × 10^point: `digits` holds d1…dn as an integer of `count` digits.
struct DecimalDigits {
    std::uint64_t digits = 0;
    int count = 0;
    int point = 0;
    bool negative = false;
};

// The fewest digits that read back as x (x finite, not zero), the nearest to x of those when
// there are several, the even one of two as near. Boundaries count when x's significand is
// even, as a reader rounding to nearest even takes them.
DecimalDigits shortest_digits(double x);

// x rounded to `count` significant digits (1 to 17), correctly, a tie to the even digit; x
// finite, not zero. Trailing zeros are kept: `count` is always the count asked for.
DecimalDigits rounded_digits(double x, int count);

// The shortest text that reads back as x, written as ECMAScript writes numbers (and so as JSON
// takes them): "9400", "0.000015", "1.1467391304347826e-11", "1e+21"; "0" for either zero.
// "NaN", "Infinity" and "-Infinity" for the rest.
std::string shortest_text(double x);

// x with `decimals` digits after the point (0 to 30), rounded correctly, a tie to the even
// digit: what printf's "%.*f" writes where the C library rounds exactly, as glibc does.
std::string fixed_text(double x, int decimals);

// x to `digits` significant digits (1 to 17; 0 counts as 1) in printf's "%.*g" form: fixed
// where the exponent lies from -4 to below `digits`, else "1.5e+06", trailing zeros dropped.
std::string general_text(double x, int digits);

}  // namespace calc
