#include "trust.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace settings {

bool others_cannot_change(const struct stat& dir, uid_t user, bool group_is_users_own) {
    if (dir.st_uid != user && dir.st_uid != 0) return false;
    if (dir.st_mode & S_IWOTH) return false;
    return !(dir.st_mode & S_IWGRP) || group_is_users_own;
}

bool others_cannot_change(const struct stat& dir, uid_t user, Lookup lookup) {
    if (!others_cannot_change(dir, user, true)) return false;
    return !(dir.st_mode & S_IWGRP) || group_is_users_own(dir.st_gid, user, lookup);
}

namespace {

struct Answer {
    gid_t group;
    uid_t user;
    bool own;
};
Answer answers[8];
std::size_t answers_kept = 0;

bool look_up(gid_t group, uid_t user) {
    // Buffers on the stack: this may run in the exit sequence, where the heap may be full. An
    // account database too large for them counts as unreadable.
    char buf[8192];
    struct passwd pw, *me = nullptr;
    if (::getpwuid_r(user, &pw, buf, sizeof buf, &me) != 0 || !me || me->pw_gid != group)
        return false;
    char name[256];
    if (std::strlen(me->pw_name) >= sizeof name) return false;
    std::strcpy(name, me->pw_name);

    char gbuf[8192];
    struct group gr, *g = nullptr;
    if (::getgrgid_r(group, &gr, gbuf, sizeof gbuf, &g) != 0 || !g) return false;
    for (char** m = g->gr_mem; *m; ++m)
        if (std::strcmp(*m, name) != 0) return false;

    // No other account may have it as its primary group.
    bool alone = true;
    ::setpwent();
    for (;;) {
        errno = 0;
        struct passwd* other = ::getpwent();
        if (!other) {
            if (errno != 0 && errno != ENOENT) alone = false;
            break;
        }
        if (other->pw_gid == group && other->pw_uid != user) alone = false;
    }
    ::endpwent();
    return alone;
}

}  // namespace

bool group_is_users_own(gid_t group, uid_t user, Lookup lookup) {
    for (std::size_t i = 0; i < answers_kept; ++i)
        if (answers[i].group == group && answers[i].user == user) return answers[i].own;
    if (lookup == Lookup::remembered_only) return false;
    const bool own = look_up(group, user);
    // The oldest answer makes room.
    if (answers_kept == sizeof answers / sizeof answers[0]) {
        for (std::size_t i = 1; i < answers_kept; ++i) answers[i - 1] = answers[i];
        --answers_kept;
    }
    answers[answers_kept++] = {group, user, own};
    return own;
}

}  // namespace settings
