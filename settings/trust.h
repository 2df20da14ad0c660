// Which directories may hold the settings file: only one that no one but the user and root can
// change. The kernel lets whoever may write a directory put a link or a file of their own
// there, and a save that goes through such an entry writes wherever the other user chose; the
// protected-symlinks rule only covers sticky directories, and only links. So the program asks
// more of a directory than the kernel does, as OpenSSH asks of the directories of its keys.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "settings.h"  // Lookup

namespace settings {

// Owned by `user` or root, not writable by others, and not by its group unless
// `group_is_users_own` (the user's private group, of which no one else is a member). A sticky
// directory that everyone may write (/tmp) fails the second test. Mode bits only.
bool others_cannot_change(const struct stat& dir, uid_t user, bool group_is_users_own);

// Whether `group` is the user's own: the primary group of `user` and of no other account, and
// no account but the user's listed as a member. False when the accounts cannot be read.
bool group_is_users_own(gid_t group, uid_t user, Lookup lookup = Lookup::allowed);

// Looks up, once for each user, whether the user's primary group is their own, so that a later
// save with Lookup::remembered_only judges as a load would. Every load and every save that may
// look groups up calls it.
void learn_users_group(uid_t user);

// What a POSIX access ACL (the system.posix_acl_access attribute's bytes) lets others do: true
// when it grants write, through the mask, to a named user other than `user` and root, to the
// owning group or a named group that is not the user's own (group_is_users_own), or when it
// cannot be read at all.
bool acl_lets_others_write(const unsigned char* acl, std::size_t size, gid_t owning_group, uid_t user,
                           Lookup lookup);

// The whole rule for the open directory (or file) `fd` whose status is `st`: the mode bits as
// above and, where the build reads ACLs, its access ACL. An ACL that cannot be read (other
// than none at all) counts as one that lets others write.
bool others_cannot_change(int fd, const struct stat& st, uid_t user, Lookup lookup);

}  // namespace settings
