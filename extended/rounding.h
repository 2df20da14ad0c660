// The one rounding to the extended real, shared by its arithmetic and its decimal reader.
#pragma once

#include <cstdint>

#include "extended/extended.h"

namespace extended {

// (q + f) × 2^(biased_exponent − 16383 − 63) to the nearest extended real, a tie to the even
// significand; q has its top bit set, and f, what lies below q's last bit (0 ≤ f < 1), is told
// by `half_or_more` (f ≥ 1/2) and `beyond_half` (f is neither 0 nor 1/2). Below the normal
// range the value is denormalized and then rounded, above it an infinity, as the x87 gives them.
Real round_to_nearest(bool negative, int biased_exponent, std::uint64_t q, bool half_or_more,
                      bool beyond_half);

}  // namespace extended
