// Reading and writing the settings file at a given path; settings.cpp finds the path.
#pragma once

#include <filesystem>

namespace settings {

// Loads the three values when the file opens for reading and writing, holds at least the 30
// bytes of the values and every value is one the screen can show (bounds.h). Otherwise false,
// the values untouched and the file too. A file without any write permission bit is
// read-only for everyone, root included.
bool load_from(const std::filesystem::path& path, long double& fu, long double& fo,
               long double& r);

// Writes the 146 bytes so that the old file is never lost: a temporary file in the same
// directory, flushed to disk and renamed over the old one. A link is kept and its target
// replaced; the file keeps its permission bits. False, with the old file as it was, when any
// step fails or moves fewer bytes than asked, or when the old file is read-only.
bool save_to(const std::filesystem::path& path, long double fu, long double fo, long double r);

}  // namespace settings
