#include <fcntl.h>
#include <sys/stat.h>
#if defined(QUORVEL_HAVE_LINUX_XATTR)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "entry.h"
#include "file.h"
#include "layout.h"
#include "search.h"
#include "temporary.h"

namespace fs = std::filesystem;

namespace settings {

namespace {

bool write_all(int fd, const unsigned char* buf, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The per-user directory comes into being at the first save, private as the user's own
// configuration should be; a directory given by hand is made the same way.
void make_per_user_directory(const fs::path& path) {
    fs::path per_user = per_user_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (per_user.empty() || path != per_user) return;
    fs::path dir;
    for (const fs::path& part : path.parent_path()) {
        dir /= part;
        ::mkdir(dir.c_str(), 0700);  // one that exists already stays as it is
    }
}

// Extended attributes, POSIX ACLs among them, each as far as this user may set it. Only with
// Linux's calls; elsewhere the new file has none of the old one's.
void copy_attributes([[maybe_unused]] int from, [[maybe_unused]] int to) {
#if defined(QUORVEL_HAVE_LINUX_XATTR)
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) return;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::flistxattr(from, names.data(), names.size());
    if (size <= 0) return;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        ssize_t n = ::fgetxattr(from, name, nullptr, 0);
        if (n < 0) continue;
        std::vector<char> value(static_cast<std::size_t>(n));
        n = ::fgetxattr(from, name, value.data(), value.size());
        if (n >= 0) ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(n), 0);
    }
#endif
}

// What the new file takes over from the old one before it replaces it. The owner only where
// root saves; the group where the user may set it. The mode last: a changed owner or group
// clears the set-id bits, and the ACL copied before it agrees with the old mode anyway.
bool keep_from_old(const Entry& entry, int fd) {
    int old = ::openat(entry.dir, entry.name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const struct stat& st = entry.st;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Not one of the user's groups: the new file has the user's, as any new one.
        }
    }
    if (old >= 0) {
        copy_attributes(old, fd);
        ::close(old);
    }
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

}  // namespace

bool save_to(const fs::path& path, extended::Real fu, extended::Real fo, extended::Real r) {
    if (path.empty()) return false;
    make_per_user_directory(path);
    Entry entry;
    if (!reach_entry(path, entry)) return false;
    if (entry.exists) {
        // Where the old file could not be opened for writing, it is not replaced either; no
        // write bit at all makes it read-only for root as well.
        struct stat dir;
        if (!S_ISREG(entry.st.st_mode) || (entry.st.st_mode & 0222) == 0) return false;
        if (::faccessat(entry.dir, entry.name.c_str(), W_OK, AT_EACCESS) != 0) return false;
        if (::fstat(entry.dir, &dir) != 0 || !may_replace_file(dir, entry.st, ::geteuid()))
            return false;
    }

    remove_stale_temporaries(entry.dir, std::time(nullptr));
    std::string temp;
    int fd = create_temporary(entry.dir, entry.exists ? 0600 : 0666, temp);
    if (fd < 0) return false;
    bool ok = !entry.exists || keep_from_old(entry, fd);
    FileImage image = file_image(fu, fo, r);
    ok = ok && write_all(fd, image.data(), image.size());
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::renameat(entry.dir, temp.c_str(), entry.dir, entry.name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(entry.dir, temp.c_str(), 0);
        return false;
    }
    // The rename is made durable too; the new file is in place already, so a failure here is
    // not one of the save. A directory open only as a path cannot be synced.
    ::fsync(entry.dir);
    return true;
}

}  // namespace settings
