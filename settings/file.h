// Reading and writing the settings file at a given path; settings.cpp finds the path.
#pragma once

#include "entry.h"
#include "extended/extended.h"

namespace settings {

// Loads the three values when the file opens for reading and writing, holds at least the 30
// bytes of the values and every value is one the screen can show (bounds.h). Otherwise false,
// the values untouched and the file too. A file without any write permission bit is
// read-only for everyone, root included. Links and directories are taken as the save takes
// them (entry.h).
bool load_at(const char* path, const Way& way, extended::Real& fu, extended::Real& fo,
             extended::Real& r);

// Writes the 146 bytes so that the old file is never lost: a temporary file of unguessable
// name in the same directory, flushed to disk and put in the old one's place only if that is
// still the entry that was checked (or the name still free); stale temporaries of earlier,
// killed saves go first (temporary.h). A link is kept and its target replaced where it may be
// followed (entry.h). The new file keeps the old one's permission bits, extended attributes
// and ACLs, its group where the user may set it and its owner where root saves; it never
// grants more than the old one: without the old group, the group's bits are dropped, and an
// ACL the directory's default gave it goes where the old file had none. Attributes of the
// trusted and security namespaces are kept where the user may set them. Returns 0, or the
// reason as an errno value, with the old file as it was: any step failed or moved fewer bytes
// than asked, anything of the above could not be kept (EMFILE under a low limit on open
// files, for instance), the old file is read-only (EACCES) or another user's in a sticky
// world-writable directory (EPERM), or the entry changed while the save ran (EAGAIN). Works in
// fixed buffers and allocates nothing, so that it succeeds at exit when memory is short.
int save_at(const char* path, const Way& way, extended::Real fu, extended::Real fo,
            extended::Real r);

// The same for any bytes: save_at is this with the settings file's 146.
int replace_file_at(const char* path, const Way& way, const void* bytes, std::size_t size);

}  // namespace settings
