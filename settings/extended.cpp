/*
 * Accepts or rejects stored bytes by decoding them, whatever their value.
 */
#include "extended.h"

namespace settings {

bool well_formed(const ExtendedBytes& b) {
    return !decode_extended(b).is_invalid_encoding();
}

}  // namespace settings
