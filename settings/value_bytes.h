// The extended real as it lies in the settings file: 10 bytes, lowest first. Bytes 0-7 hold the
// 64-bit significand with its explicit integer bit at the top of byte 7; bytes 8-9 hold the
// 16-bit word of the biased 15-bit exponent (bits 0-14) and the sign (bit 15). That is the
// type's own byte form, so the codec is the type's.
#pragma once

#include <array>

#include "extended/extended.h"

namespace settings {

using ExtendedBytes = std::array<unsigned char, 10>;

// The value's own bits, unchanged: NaN payloads, signed zeros and denormals travel as they are.
inline ExtendedBytes encode_extended(extended::Real x) { return x.bytes(); }
inline extended::Real decode_extended(const ExtendedBytes& b) { return extended::Real::from_bytes(b); }

}  // namespace settings
