// The settings file as it lies on disk: the three values as extended reals, then a note for a
// human reader that every save writes and no load reads.
#pragma once

#include <array>
#include <cstddef>

#include "extended.h"

namespace settings {

inline constexpr std::size_t values_size = 30;  // fu, fo, r: 10 bytes each
inline constexpr std::size_t file_size = 146;

using FileImage = std::array<unsigned char, file_size>;

FileImage file_image(extended::Real fu, extended::Real fo, extended::Real r);

}  // namespace settings
