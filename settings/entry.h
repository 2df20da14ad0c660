// The directory entry that a settings path names, reached as the kernel resolves a path, except
// that a symbolic link is followed only where it belongs to the user or to root and, in a
// sticky world-writable directory, only where the kernel's protected-symlinks rule lets it be,
// whatever the system's setting: so another user's link cannot send a save onto a file of ours.
// Everything afterwards works from the directory's handle and the name. Fixed buffers only:
// the save at exit reaches its file this way.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "path_text.h"
#include "trust.h"

namespace settings {

// A link may be followed when `user` or root owns it and, where its directory is sticky and
// world-writable, when `user` or the directory's owner owns it.
bool may_follow_link(const struct stat& dir, const struct stat& link, uid_t user);

// A file in a sticky world-writable directory is replaced only when it is the user's or the
// directory owner's.
bool may_replace_file(const struct stat& dir, const struct stat& file, uid_t user);

struct Entry {
    Entry() = default;
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    int dir = -1;   // the directory that holds the entry, open (for reading where it may be)
    PathText name;  // the entry's name in it: no link any more, or nothing yet
    bool exists = false;
    struct stat st = {};  // the entry itself, when it exists
};

// How the directories on the way are treated: none checked (a path the caller chose), or
// every one whose path is longer than `checked_from` characters held to trust.h, and made
// (mode 0700) where missing when `make` is set. Without `judge_directories` a checked step
// holds only a link to the link rule, the directories themselves may be anyone's, and ".."
// goes up to the parent of the directory reached (as the kernel takes it).
struct Way {
    bool check = false;
    std::size_t checked_from = 0;
    bool make = false;
    Lookup lookup = Lookup::allowed;  // for a group-writable directory (trust.h)
    bool judge_directories = true;
};

// 0, or the reason as an errno value: a directory on the way cannot be opened or made (its
// own error), one is not held to trust.h or a link may not be followed (EPERM), the links loop
// (ELOOP), a name ends in nothing, "." or ".." (EINVAL), or a path is too long (ENAMETOOLONG).
int reach_entry(const char* path, const Way& way, Entry& entry);

}  // namespace settings
