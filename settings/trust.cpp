#include "trust.h"

#include <grp.h>
#include <pwd.h>
#if defined(QUORVEL_HAVE_LINUX_XATTR)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace settings {

bool others_cannot_change(const struct stat& dir, uid_t user, bool group_is_users_own) {
    if (dir.st_uid != user && dir.st_uid != 0) return false;
    if (dir.st_mode & S_IWOTH) return false;
    return !(dir.st_mode & S_IWGRP) || group_is_users_own;
}

namespace {

// What is known of a user's primary group: looked up once, kept for the exit's save.
struct UsersGroup {
    uid_t user;
    gid_t group;
    bool own;  // the user's alone
};
UsersGroup learnt[8];
std::size_t learnt_count = 0;

const UsersGroup* learnt_for(uid_t user) {
    for (std::size_t i = 0; i < learnt_count; ++i)
        if (learnt[i].user == user) return &learnt[i];
    return nullptr;
}

// The user's primary group, and whether it is theirs alone: no other member listed, no other
// account with it as its primary group. Not their own when the accounts cannot be read.
UsersGroup look_up(uid_t user) {
    UsersGroup answer{user, static_cast<gid_t>(-1), false};
    // Buffers on the stack; an account database too large for them counts as unreadable.
    char buf[8192];
    struct passwd pw, *me = nullptr;
    if (::getpwuid_r(user, &pw, buf, sizeof buf, &me) != 0 || !me) return answer;
    answer.group = me->pw_gid;
    char name[256];
    if (std::strlen(me->pw_name) >= sizeof name) return answer;
    std::strcpy(name, me->pw_name);

    char gbuf[8192];
    struct group gr, *g = nullptr;
    if (::getgrgid_r(answer.group, &gr, gbuf, sizeof gbuf, &g) != 0 || !g) return answer;
    for (char** m = g->gr_mem; *m; ++m)
        if (std::strcmp(*m, name) != 0) return answer;

    bool alone = true;
    ::setpwent();
    for (;;) {
        errno = 0;
        struct passwd* other = ::getpwent();
        if (!other) {
            if (errno != 0 && errno != ENOENT) alone = false;
            break;
        }
        if (other->pw_gid == answer.group && other->pw_uid != user) alone = false;
    }
    ::endpwent();
    answer.own = alone;
    return answer;
}

}  // namespace

void learn_users_group(uid_t user) {
    if (learnt_for(user)) return;
    const UsersGroup answer = look_up(user);
    // The oldest answer makes room.
    if (learnt_count == sizeof learnt / sizeof learnt[0]) {
        for (std::size_t i = 1; i < learnt_count; ++i) learnt[i - 1] = learnt[i];
        --learnt_count;
    }
    learnt[learnt_count++] = answer;
}

bool group_is_users_own(gid_t group, uid_t user, Lookup lookup) {
    if (lookup == Lookup::allowed) learn_users_group(user);
    const UsersGroup* known = learnt_for(user);
    return known && known->own && known->group == group;
}

namespace {

// The attribute's layout: a 4-byte version (2), then entries of a 2-byte tag, 2-byte
// permissions and a 4-byte user or group id, all little-endian.
constexpr std::uint32_t acl_version = 2;
constexpr unsigned tag_user_obj = 0x01, tag_user = 0x02, tag_group_obj = 0x04, tag_group = 0x08,
                   tag_mask = 0x10, tag_other = 0x20;
constexpr unsigned perm_write = 2;

std::uint32_t little_endian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

bool acl_lets_others_write(const unsigned char* acl, std::size_t size, gid_t owning_group, uid_t user,
                           Lookup lookup) {
    constexpr std::size_t header = 4, entry = 8;
    if (size < header || (size - header) % entry != 0 || little_endian(acl, 4) != acl_version)
        return true;
    // The mask limits every entry but the owner's and the others'; without one, nothing does.
    unsigned mask = 7;
    for (std::size_t at = header; at < size; at += entry)
        if (little_endian(acl + at, 2) == tag_mask) mask = little_endian(acl + at + 2, 2);
    bool group_obj_seen = false;
    for (std::size_t at = header; at < size; at += entry) {
        const unsigned tag = little_endian(acl + at, 2), perm = little_endian(acl + at + 2, 2);
        const std::uint32_t id = little_endian(acl + at + 4, 4);
        const bool writes = perm & mask & perm_write;
        switch (tag) {
            case tag_user_obj:
            case tag_mask:
            case tag_other:  // the owner's and the others' are the mode's own bits
                break;
            case tag_user:
                if (writes && id != user && id != 0) return true;
                break;
            case tag_group_obj:
                // With a mask, the mode's group bits are the mask's: the owning group's own
                // permissions are only here.
                group_obj_seen = true;
                if (writes && !group_is_users_own(owning_group, user, lookup)) return true;
                break;
            case tag_group:
                if (writes && !group_is_users_own(static_cast<gid_t>(id), user, lookup)) return true;
                break;
            default:
                return true;
        }
    }
    return !group_obj_seen;
}

namespace {

#if defined(QUORVEL_HAVE_LINUX_XATTR)
// The access ACL's bytes: their size, 0 where there is none, -1 where it cannot be read. A
// directory open only for search (O_PATH) has no attributes to its descriptor; its name in
// /proc does.
ssize_t read_access_acl(int fd, unsigned char* buf, std::size_t cap) {
    constexpr const char* name = "system.posix_acl_access";
    ssize_t n = ::fgetxattr(fd, name, buf, cap);
    if (n < 0 && errno == EBADF) {
        // Written by hand: this runs in the exit's save, where nothing may allocate.
        char proc[32] = "/proc/self/fd/";
        char digits[12];
        int count = 0;
        for (unsigned v = static_cast<unsigned>(fd); count == 0 || v > 0; v /= 10) digits[count++] = static_cast<char>('0' + v % 10);
        std::size_t at = std::strlen(proc);
        while (count > 0) proc[at++] = digits[--count];
        proc[at] = '\0';
        n = ::getxattr(proc, name, buf, cap);
    }
    if (n >= 0) return n;
    return errno == ENODATA || errno == ENOTSUP ? 0 : -1;
}
#endif

}  // namespace

bool others_cannot_change(int fd, const struct stat& st, uid_t user, Lookup lookup) {
    if (!others_cannot_change(st, user, true)) return false;
#if defined(QUORVEL_HAVE_LINUX_XATTR)
    // Entries of 8 bytes: room for far more named users and groups than anyone sets.
    unsigned char acl[4 + 8 * 512];
    const ssize_t n = read_access_acl(fd, acl, sizeof acl);
    if (n < 0) return false;
    if (n > 0) {
        return !acl_lets_others_write(acl, static_cast<std::size_t>(n), st.st_gid, user, lookup);
    }
#else
    (void)fd;
#endif
    return !(st.st_mode & S_IWGRP) || group_is_users_own(st.st_gid, user, lookup);
}

}  // namespace settings
