// Decimal numbers to the 80-bit extended real, rounded exactly: the nearest value, a tie to the
// even significand, whatever the number of digits. Own big-integer arithmetic, so the result is
// the same on every machine, whatever its long double.
#pragma once

#include <string_view>

#include "extended/extended.h"

namespace extended {

// ±digits × 10^exponent10, with `digits` a string of '0' to '9' (may be empty: zero). Beyond the
// largest finite value the result is infinity, below the normal range a denormal or zero, as
// rounding to nearest gives them.
Real from_decimal(bool negative, std::string_view digits, int exponent10);

}  // namespace extended
