// The program's own fixed-point conversion of an extended real with three decimals.
#pragma once

#include <limits>
#include <string>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the figures on screen need the x87 80-bit extended real as long double");

namespace console {

// The value with the lowest 4 bits of its significand cleared, times 1000 in extended
// precision, rounded to the nearest integer (a tie to the even one), written with three
// decimals, a minus sign if negative and at least one digit before the point.
std::string fixed3(long double value);

}  // namespace console
