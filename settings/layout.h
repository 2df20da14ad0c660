// The settings file as it lies on disk: the three values as extended reals, then a note for a
// human reader that every save writes and no load reads.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "value_bytes.h"
#include "settings.h"

namespace settings {

inline constexpr std::size_t values_size = 30;  // fu, fo, r: 10 bytes each
inline constexpr std::size_t file_size = 146;

using FileImage = std::array<unsigned char, file_size>;

FileImage file_image(extended::Real fu, extended::Real fo, extended::Real r);
inline FileImage file_image(const Values& v) { return file_image(v.fu, v.fo, v.r); }

// The values an image holds, as every store loads them: nothing when it is shorter than the
// three values or any of them is not a valid encoding or not one the screen can show
// (bounds.h). The note after the values is not read.
std::optional<Values> values_from_image(const unsigned char* bytes, std::size_t size);

}  // namespace settings
