// The directory entry that a settings path names, reached as the kernel resolves a path, except
// that a symbolic link at the end is followed only where the kernel's protected-symlinks rule
// lets it be, whatever the system's setting: so another user's link in /tmp cannot send a save
// onto a file of ours. Everything afterwards works from the directory's handle and the name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace settings {

// A link may be followed when `user` owns it, when its directory is not both sticky and
// world-writable, or when the directory's owner owns the link.
bool may_follow_link(const struct stat& dir, const struct stat& link, uid_t user);

// A file in a sticky world-writable directory is replaced only when it is the user's or the
// directory owner's.
bool may_replace_file(const struct stat& dir, const struct stat& file, uid_t user);

struct Entry {
    Entry() = default;
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    int dir = -1;       // the directory that holds the entry, open (for reading where it may be)
    std::string name;   // the entry's name in it: no link any more, or nothing yet
    bool exists = false;
    struct stat st {};  // the entry itself, when it exists
};

// False when a directory on the way cannot be opened, a link may not be followed, the links
// loop, or a name ends in nothing, "." or "..".
bool reach_entry(const std::filesystem::path& path, Entry& entry);

}  // namespace settings
