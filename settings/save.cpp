#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#if defined(QUORVEL_HAVE_LINUX_XATTR)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "entry.h"
#include "posix/eintr.h"
#include "file.h"
#include "layout.h"
#include "temporary.h"

namespace settings {

namespace {

#if defined(QUORVEL_HAVE_LINUX_XATTR)
constexpr const char* access_acl = "system.posix_acl_access";

bool starts_with(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Attributes only a privileged process may set: kept where the user may, else left out.
bool privileged_attribute(const char* name) {
    return starts_with(name, "trusted.") || starts_with(name, "security.");
}

// The kernel's own limits on the names and on one value; static, since the save must not
// allocate and the stack need not have room.
char attribute_names[65536];
char attribute_value[65536];

// Extended attributes, POSIX ACLs among them. An access ACL that the directory's default ACL
// gave the new file goes where the old one had none: it could grant more.
int copy_attributes(int from, int to) {
    ssize_t size = ::flistxattr(from, attribute_names, sizeof attribute_names);
    if (size < 0 && errno != ENOTSUP) return errno;
    bool had_acl = false;
    for (std::size_t at = 0; size > 0 && at < static_cast<std::size_t>(size);) {
        const char* name = attribute_names + at;
        at += std::strlen(name) + 1;
        ssize_t n = ::fgetxattr(from, name, attribute_value, sizeof attribute_value);
        if (n < 0 && errno == ENODATA) continue;  // gone since the list was read
        if (n < 0) return errno;
        if (std::strcmp(name, access_acl) == 0) had_acl = true;
        if (::fsetxattr(to, name, attribute_value, static_cast<std::size_t>(n), 0) != 0 &&
            !(privileged_attribute(name) && (errno == EPERM || errno == EACCES)))
            return errno;
    }
    if (!had_acl && ::fremovexattr(to, access_acl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return errno;
    return 0;
}
#else
// Without Linux's calls the new file has none of the old one's extended attributes.
int copy_attributes(int, int) { return 0; }
#endif

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The old file, opened to read its attributes: for reading, or for writing where only that is
// allowed. It must still be the file that was checked.
int open_old(const Entry& entry, int* fd) {
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    *fd = ::openat(entry.dir, entry.name.c_str(), O_RDONLY | flags);
    if (*fd < 0 && errno == EACCES) *fd = ::openat(entry.dir, entry.name.c_str(), O_WRONLY | flags);
    if (*fd < 0) return errno;
    struct stat st;
    if (::fstat(*fd, &st) != 0) return errno;
    return same_file(st, entry.st) ? 0 : EAGAIN;
}

// What the new file takes over from the old one before it replaces it. The owner only where
// root saves; the group where the user may set it, else the group's bits go. The mode last: a
// changed owner or group clears the set-id bits, and chmod fits the ACL's mask to the mode.
int keep_from_old(const Entry& entry, int fd) {
    int old = -1;
    int e = open_old(entry, &old);
    const struct stat& st = entry.st;
    if (e == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Not one of the user's groups: the new file has the user's or the directory's.
        }
    }
    if (e == 0) e = copy_attributes(old, fd);
    if (old >= 0) ::close(old);
    struct stat now;
    if (e == 0 && ::fstat(fd, &now) != 0) e = errno;
    if (e != 0) return e;
    mode_t mode = st.st_mode & 07777;
    if (now.st_gid != st.st_gid) mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    if (now.st_uid != st.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

// The temporary into the entry's place, only if that still holds what was checked: the file
// (or no file at all). Between the check and the rename another user who may write the
// directory could have put something there.
int replace(const Entry& entry, const char* temp) {
    const int dir = entry.dir;
    const char* name = entry.name.c_str();
    if (!entry.exists) {
#ifdef RENAME_NOREPLACE
        if (::renameat2(dir, temp, dir, name, RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
        // A hard link is made only where the name is free.
        if (::linkat(dir, temp, dir, name, 0) != 0) return errno == EEXIST ? EAGAIN : errno;
        ::unlinkat(dir, temp, 0);
        return 0;
    }
#ifdef RENAME_EXCHANGE
    // Swapped, then judged: what now bears the temporary's name must be the file checked; else
    // it goes back.
    if (::renameat2(dir, temp, dir, name, RENAME_EXCHANGE) == 0) {
        struct stat was;
        if (::fstatat(dir, temp, &was, AT_SYMLINK_NOFOLLOW) == 0 && same_file(was, entry.st)) {
            ::unlinkat(dir, temp, 0);
            return 0;
        }
        ::renameat2(dir, temp, dir, name, RENAME_EXCHANGE);
        return EAGAIN;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    struct stat now;
    if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!same_file(now, entry.st)) return EAGAIN;
    return ::renameat(dir, temp, dir, name) == 0 ? 0 : errno;
}

int check_old(const Entry& entry) {
    // Where the old file could not be opened for writing, it is not replaced either; no write
    // bit at all makes it read-only for root as well.
    if (S_ISDIR(entry.st.st_mode)) return EISDIR;
    if (!S_ISREG(entry.st.st_mode)) return EINVAL;
    if ((entry.st.st_mode & 0222) == 0) return EACCES;
    if (::faccessat(entry.dir, entry.name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    struct stat dir;
    if (::fstat(entry.dir, &dir) != 0) return errno;
    return may_replace_file(dir, entry.st, ::geteuid()) ? 0 : EPERM;
}

}  // namespace

int save_at(const char* path, const Way& way, extended::Real fu, extended::Real fo, extended::Real r) {
    const FileImage image = file_image(fu, fo, r);
    return replace_file_at(path, way, image.data(), image.size());
}

int replace_file_at(const char* path, const Way& way, const void* bytes, std::size_t size) {
    if (!*path) return ENOENT;
    Entry entry;
    if (int e = reach_entry(path, way, entry)) return e;
    if (entry.exists)
        if (int e = check_old(entry)) return e;

    remove_stale_temporaries(entry.dir, std::time(nullptr));
    PathText temp;
    int fd = create_temporary(entry.dir, entry.exists ? 0600 : 0666, temp);
    if (fd < 0) return errno ? errno : EIO;
    int e = entry.exists ? keep_from_old(entry, fd) : 0;
    if (e == 0) e = posix::write_all(fd, bytes, size);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0) e = replace(entry, temp.c_str());
    if (e != 0) {
        ::unlinkat(entry.dir, temp.c_str(), 0);
        return e;
    }
    // The rename is made durable too; the new file is in place already, so a failure here is
    // not one of the save. A directory open only as a path cannot be synced.
    ::fsync(entry.dir);
    return 0;
}

}  // namespace settings
