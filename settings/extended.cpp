#include "extended.h"

namespace settings {

bool well_formed(const ExtendedBytes& b) {
    const extended::Real x = decode_extended(b);
    return x.biased_exponent() == 0 || (x.significand() & extended::Real::integer_bit) != 0;
}

}  // namespace settings
