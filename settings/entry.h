// The directory entry that a settings path names, reached one level at a time: every directory
// is opened so that it cannot be a link (O_NOFOLLOW), and what is judged is what was opened.
// A symbolic link, wherever on the way, is followed only where it belongs to the user or to
// root and, in a sticky world-writable directory, only where the kernel's protected-symlinks
// rule lets it be, whatever the system's setting; its target is walked the same way, link by
// link, so that another user's link cannot send a save onto a file of ours. Everything
// afterwards works from the directory's handle and the name. Fixed buffers only: the save at
// exit reaches its file this way.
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

// How the directories of the caller's path are treated. Without `check`, none is judged (a
// path the caller chose; links still follow the rule above). With it, every level whose path
// is `judged_from` characters long or longer is held to trust.h: the first of them is the
// base (the home, or an XDG_CONFIG_HOME outside it), which must moreover belong to the user
// where `base_is_users` says so, and those below it are made (mode 0700) where missing when
// `make` is set. A level reached through a link is the directory the link leads to. Without
// `judge_directories` no level is judged or made whatever `check` says, the directories may be
// anyone's (links still follow the rule above), and a ".." of the caller's path goes up to
// the parent of the directory reached, as the kernel takes it.
struct Way {
    bool check = false;
    std::size_t judged_from = 0;
    bool make = false;
    bool base_is_users = false;
    Lookup lookup = Lookup::allowed;  // for a group-writable directory (trust.h)
    bool judge_directories = true;
};

// 0, or the reason as an errno value: a directory on the way cannot be opened or made (its
// own error), one is not held to trust.h, the base is not the user's or a link may not be
// followed (EPERM), the links are more than 40 (ELOOP), a name of the path ends in nothing,
// "." or ".." or a ".." lies in it where directories are judged (EINVAL), a link changed while it was read (EAGAIN), or a
// path is too long (ENAMETOOLONG).
int reach_entry(const char* path, const Way& way, Entry& entry);

// The same for a path that names a directory: `*dir` is then that directory, open, for the
// caller to close.
int reach_directory(const char* path, const Way& way, int* dir);

}  // namespace settings
