#include "entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace settings {

namespace {

constexpr int max_links = 40;  // as the kernel's own limit

bool sticky_and_world_writable(const struct stat& dir) {
    return (dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// A directory the save may have to write in but not read still serves as a handle, where the
// system can open one for search alone (Linux's O_PATH, POSIX's O_SEARCH); elsewhere such a
// directory cannot be used.
int open_directory(int at, const char* dir) {
    int fd = ::openat(at, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#if defined(QUORVEL_HAVE_O_PATH)
    if (fd < 0 && errno == EACCES) fd = ::openat(at, dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
#elif defined(O_SEARCH)
    if (fd < 0 && errno == EACCES) fd = ::openat(at, dir, O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#endif
    return fd;
}

// The link's target; ENAMETOOLONG when it does not fit.
int read_link(int dir, const char* name, PathText& target) {
    ssize_t n = ::readlinkat(dir, name, target.text, path_capacity);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= path_capacity) return ENAMETOOLONG;
    target.resize(static_cast<std::size_t>(n));
    return 0;
}

bool usable_name(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

// 0 where the link `link`, an entry of the open directory `dir`, may be followed; else the
// reason.
int link_may_be_followed(int dir, const struct stat& link) {
    struct stat here;
    if (::fstat(dir, &here) != 0) return errno;
    return may_follow_link(here, link, ::geteuid()) ? 0 : EPERM;
}

// From the open directory `*dir` to its entry `name`, a directory that must be held to
// trust.h, made first where `make` asks for it. `*dir` is then that directory.
int step_down(int* dir, const char* name, const Way& way) {
    struct stat st;
    if (::fstatat(*dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !way.make) return errno;
        if (::mkdirat(*dir, name, 0700) != 0 && errno != EEXIST) return errno;
        if (::fstatat(*dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    }
    if (S_ISLNK(st.st_mode))
        if (int e = link_may_be_followed(*dir, st)) return e;
    int next = open_directory(*dir, name);
    if (next < 0) return errno;
    ::close(*dir);
    *dir = next;
    if (!way.judge_directories) return 0;
    if (::fstat(next, &st) != 0) return errno;
    return others_cannot_change(st, ::geteuid(), way.lookup) ? 0 : EPERM;
}

// The directory part of `p`, opened as `way` says.
int reach_directory(const PathText& p, const Way& way, int* dir) {
    const std::size_t dir_end = p.last_start();
    // The part that is taken as it is (all of it where nothing is checked), then one level at
    // a time.
    std::size_t at = way.check && way.checked_from < dir_end ? way.checked_from : dir_end;
    PathText level;
    level.assign(p.view().substr(0, at));
    const bool from_root = level.empty() && p.text[0] == '/';
    *dir = open_directory(AT_FDCWD, from_root ? "/" : (level.empty() ? "." : level.c_str()));
    if (*dir < 0) return errno;
    if (from_root && way.judge_directories) {
        struct stat st;
        if (::fstat(*dir, &st) != 0) return errno;
        if (!others_cannot_change(st, ::geteuid(), way.lookup)) return EPERM;
    }
    while (at < dir_end) {
        std::size_t end = p.view().find('/', at);
        if (end == std::string_view::npos || end > dir_end) end = dir_end;
        std::string_view part = p.view().substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && way.judge_directories) return EINVAL;
        level.assign(part);
        if (int e = step_down(dir, level.c_str(), way)) return e;
    }
    return 0;
}

}  // namespace

bool may_follow_link(const struct stat& dir, const struct stat& link, uid_t user) {
    return (link.st_uid == user || link.st_uid == 0) && may_replace_file(dir, link, user);
}

// The rule of a sticky world-writable directory, for a link in it as for a file.
bool may_replace_file(const struct stat& dir, const struct stat& file, uid_t user) {
    return file.st_uid == user || !sticky_and_world_writable(dir) || file.st_uid == dir.st_uid;
}

Entry::~Entry() {
    if (dir >= 0) ::close(dir);
}

int reach_entry(const char* path, const Way& way, Entry& entry) {
    if (!entry.name.assign(path)) return ENAMETOOLONG;
    if (!usable_name(entry.name.last())) return EINVAL;
    if (int e = reach_directory(entry.name, way, &entry.dir)) return e;
    entry.name.assign(entry.name.last());
    PathText target;
    for (int links = 0;; ++links) {
        if (::fstatat(entry.dir, entry.name.c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.exists = false;
            return errno == ENOENT ? 0 : errno;
        }
        entry.exists = true;
        if (!S_ISLNK(entry.st.st_mode)) return 0;

        if (links == max_links) return ELOOP;
        if (int e = link_may_be_followed(entry.dir, entry.st)) return e;
        if (int e = read_link(entry.dir, entry.name.c_str(), target)) return e;
        if (!usable_name(target.last())) return EINVAL;
        const std::size_t start = target.last_start();
        entry.name.assign(target.last());
        target.resize(start);
        // A relative target lies below the link's own directory, which the handle is.
        int next = open_directory(entry.dir, target.empty() ? "." : target.c_str());
        if (next < 0) return errno;
        ::close(entry.dir);
        entry.dir = next;
    }
}

}  // namespace settings
