// Reading and writing the settings file at a given path; settings.cpp finds the path.
#pragma once

#include <filesystem>

#include "extended/extended.h"

namespace settings {

// Loads the three values when the file opens for reading and writing, holds at least the 30
// bytes of the values and every value is one the screen can show (bounds.h). Otherwise false,
// the values untouched and the file too. A file without any write permission bit is
// read-only for everyone, root included. A link is followed as the save follows it (entry.h).
bool load_from(const std::filesystem::path& path, extended::Real& fu, extended::Real& fo,
               extended::Real& r);

// Writes the 146 bytes so that the old file is never lost: a temporary file of unguessable
// name in the same directory, flushed to disk and renamed over the old one; stale temporaries
// of earlier, killed saves go first (temporary.h). A link is kept and its target replaced,
// where the protected-symlinks rule lets it be followed (entry.h). The new file keeps the old
// one's permission bits, extended attributes and ACLs, its group where the user may set it and
// its owner where root saves. The per-user file's missing directories are made first, 0700
// (search.h). False, with the old file as it was, when any step fails or moves fewer bytes
// than asked, when the old file is read-only, or when it is another user's in a sticky
// world-writable directory.
bool save_to(const std::filesystem::path& path, extended::Real fu, extended::Real fo, extended::Real r);

}  // namespace settings
