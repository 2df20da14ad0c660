// Which loaded values the screen can show. The value fields are 12 columns wide (58 to 69) and
// show the value / 1000 with three decimals and "Khz" or "Kohm": 9999.999Kohm just fits, and
// 0.001 is the smallest that shows as more than nothing. Within these the results panel keeps
// to its rows and no divisor of the calculation is zero. A file holding anything else is
// damaged and not loaded. Key bounds are narrower and apply only when a key moves a value.
#pragma once

#include "extended/extended.h"

namespace settings {

inline constexpr extended::Real value_min = extended::Real::from_int(1);
inline constexpr extended::Real value_max = extended::Real::from_int(9999999);

// A NaN or an ill-formed encoding compares false and is not shown.
inline bool showable(extended::Real x) { return x >= value_min && x <= value_max; }

}  // namespace settings
