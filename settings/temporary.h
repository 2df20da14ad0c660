// The temporary file a save writes before it renames it into place: ".quorvel.rem." and six
// random letters or digits, so that no one can guess the name ahead, and a save killed halfway
// leaves something the next save knows as its own.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string_view>

#include "path_text.h"

namespace settings {

inline constexpr std::string_view temporary_prefix = ".quorvel.rem.";
inline constexpr std::size_t temporary_random_chars = 6;
inline constexpr std::time_t stale_after_seconds = 60;

bool is_temporary_name(std::string_view name);

// A fresh temporary in the directory, made exclusively; its descriptor, or -1.
int create_temporary(int dir, mode_t mode, PathText& name);

// Temporaries of ours that a killed save left: regular files of this user whose last change
// is more than a minute before `now`. Anything else of that name stays.
void remove_stale_temporaries(int dir, std::time_t now);

}  // namespace settings
