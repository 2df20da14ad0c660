// Which directories may hold the settings file: only one that no one but the user and root can
// change. The kernel lets whoever may write a directory put a link or a file of their own
// there, and a save that goes through such an entry writes wherever the other user chose; the
// protected-symlinks rule only covers sticky directories, and only links. So the program asks
// more of a directory than the kernel does, as OpenSSH asks of the directories of its keys.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace settings {

// Owned by `user` or root, not writable by others, and not by its group unless
// `group_is_users_own` (the user's private group, of which no one else is a member). A sticky
// directory that everyone may write (/tmp) fails the second test.
bool others_cannot_change(const struct stat& dir, uid_t user, bool group_is_users_own);

// Whether a group may be looked up in the account database. The exit's save may not: the C
// library's lookups allocate, and fail badly when memory has run out. There only the answers
// of earlier lookups (the load's, at the start screen) count; a group never looked up counts
// as shared.
enum class Lookup {
    allowed,
    remembered_only
};

// The same, the group looked up only where the directory is group-writable and passes the
// other tests.
bool others_cannot_change(const struct stat& dir, uid_t user, Lookup lookup);

// Whether `group` is the user's own: the primary group of `user` and of no other account, and
// no account but the user's listed as a member. False when the accounts cannot be read.
bool group_is_users_own(gid_t group, uid_t user, Lookup lookup = Lookup::allowed);

}  // namespace settings
