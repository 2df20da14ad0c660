#include "entry.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace settings {

namespace {

constexpr int max_links = 40;  // as the kernel's own limit

#ifdef NAME_MAX
constexpr std::size_t name_capacity = NAME_MAX + 1;
#else
constexpr std::size_t name_capacity = 256;
#endif

bool sticky_and_world_writable(const struct stat& dir) {
    return (dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// The directory `name` of `at`, never through a link (ELOOP or ENOTDIR where it is one). A
// directory the save may have to write in but not read still serves as a handle, where the
// system can open one for search alone (Linux's O_PATH, POSIX's O_SEARCH); elsewhere such a
// directory cannot be used.
int open_directory(int at, const char* name) {
    constexpr int flags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(at, name, O_RDONLY | flags);
#if defined(QUORVEL_HAVE_O_PATH)
    if (fd < 0 && errno == EACCES) fd = ::openat(at, name, O_PATH | flags);
#elif defined(O_SEARCH)
    if (fd < 0 && errno == EACCES) fd = ::openat(at, name, O_SEARCH | flags);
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

// The entry `name` of `dir` where it is a link: its status and its target, both of the one
// link, however the name changes meanwhile. ENOTDIR where it is neither a link nor a
// directory.
int read_link_entry(int dir, const char* name, struct stat& st, PathText& target) {
#if defined(QUORVEL_HAVE_O_PATH)
    // The link itself held open: its owner and its target are read from the same inode.
    int fd = ::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = ::fstat(fd, &st) != 0 ? errno : (S_ISLNK(st.st_mode) ? read_link(fd, "", target) : ENOTDIR);
    ::close(fd);
    return e;
#else
    // Read twice: a link put in its place meanwhile is another inode.
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISLNK(st.st_mode)) return ENOTDIR;
    if (int e = read_link(dir, name, target)) return e;
    struct stat again;
    if (::fstatat(dir, name, &again, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return st.st_dev == again.st_dev && st.st_ino == again.st_ino ? 0 : EAGAIN;
#endif
}

bool usable_name(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

// What is asked of a level: held to trust.h, the base that must be the user's, made where
// missing.
struct Level {
    bool judged = false;
    bool base = false;
    bool make = false;
};

// One walk down a path: the way, the user it is judged for, and the links followed so far.
struct Walk {
    const Way& way;
    uid_t user;
    int links = 0;
};

int judge(int fd, const Level& level, const Walk& w) {
    if (!level.judged) return 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) return errno;
    if (!others_cannot_change(fd, st, w.user, w.way.lookup)) return EPERM;
    return level.base && w.way.base_is_users && st.st_uid != w.user ? EPERM : 0;
}

// 0 where the link `link`, an entry of the open directory `dir`, may be followed; else the
// reason.
int link_may_be_followed(int dir, const struct stat& link, uid_t user) {
    struct stat here;
    if (::fstat(dir, &here) != 0) return errno;
    return may_follow_link(here, link, user) ? 0 : EPERM;
}

// `*dir` becomes `next`.
void move_to(int* dir, int next) {
    if (*dir >= 0) ::close(*dir);
    *dir = next;
}

// From `*dir` (or from / where `rest` is absolute) down every directory `rest` names. The
// last `original` characters of `rest` are the caller's path, whose whole directory part is
// `original` long: their levels are asked for what the way says of them. A link among them is
// replaced in `rest` by its target, which is walked the same way, and the directory it leads
// to stands for the link's level.
int walk_down(int* dir, PathText& rest, std::size_t original, Walk& w) {
    const std::size_t original_size = original;
    auto level_at = [&](std::size_t level_length) {
        Level l;
        l.judged = w.way.check && w.way.judge_directories && level_length >= w.way.judged_from;
        l.base = l.judged && level_length == w.way.judged_from;
        l.make = l.judged && w.way.make && level_length > w.way.judged_from;
        return l;
    };
    if (!rest.empty() && rest.text[0] == '/') {
        int root = open_directory(AT_FDCWD, "/");
        if (root < 0) return errno;
        move_to(dir, root);
        if (original == rest.size)
            if (int e = judge(*dir, level_at(1), w)) return e;
    }
    // The level a link among the caller's levels stood for, judged once its target is
    // walked: where the last `pending_tail` characters of `rest` begin.
    bool pending = false;
    Level pending_level;
    std::size_t pending_tail = 0;
    PathText target;
    char name[name_capacity];
    for (std::size_t at = 0;;) {
        while (at < rest.size && rest.text[at] == '/') ++at;
        if (pending && at >= rest.size - pending_tail) {
            pending = false;
            if (int e = judge(*dir, pending_level, w)) return e;
        }
        if (at >= rest.size) return 0;
        const std::size_t start = at;
        std::size_t end = rest.view().find('/', start);
        if (end == std::string_view::npos) end = rest.size;
        at = end;
        const std::string_view part = rest.view().substr(start, end - start);
        const bool is_original = rest.size - start <= original;
        const Level level = is_original ? level_at(original_size - (rest.size - end)) : Level{};
        if (part == ".") continue;
        // Judged levels are named by the path's text, which a ".." would no longer spell.
        if (part == ".." && is_original && w.way.judge_directories) return EINVAL;
        if (part.size() >= sizeof name) return ENAMETOOLONG;
        std::memcpy(name, part.data(), part.size());
        name[part.size()] = '\0';

        int next = open_directory(*dir, name);
        if (next < 0 && errno == ENOENT && level.make) {
            if (::mkdirat(*dir, name, 0700) != 0 && errno != EEXIST) return errno;
            next = open_directory(*dir, name);
        }
        if (next >= 0) {
            move_to(dir, next);
            if (int e = judge(*dir, level, w)) return e;
            continue;
        }
        if (errno != ELOOP && errno != ENOTDIR) return errno;

        // A link, or something that is no directory at all.
        struct stat link;
        if (int e = read_link_entry(*dir, name, link, target)) return e;
        if (++w.links > max_links) return ELOOP;
        if (int e = link_may_be_followed(*dir, link, w.user)) return e;
        const std::size_t after = rest.size - end;  // what follows the link, from its slash
        if (target.size + after >= path_capacity) return ENAMETOOLONG;
        std::memmove(rest.text + target.size, rest.text + end, after);
        std::memcpy(rest.text, target.text, target.size);
        rest.resize(target.size + after);
        if (is_original) {
            original = after;
            if (level.judged) {
                pending = true;
                pending_level = level;
                pending_tail = after;
            }
        }
        if (target.text[0] == '/') {
            int root = open_directory(AT_FDCWD, "/");
            if (root < 0) return errno;
            move_to(dir, root);
        }
        at = 0;
    }
}

// The directory part of the caller's path `p`, walked from the current directory (or /).
int reach_directory_of(const PathText& p, std::size_t dir_end, Walk& w, int* dir) {
    *dir = open_directory(AT_FDCWD, ".");
    if (*dir < 0) return errno;
    PathText rest;
    rest.assign(p.view().substr(0, dir_end));
    return walk_down(dir, rest, rest.size, w);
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

int reach_directory(const char* path, const Way& way, int* dir) {
    *dir = -1;
    static PathText p;  // one fewer path buffer on the exit's stack
    if (!p.assign(path)) return ENAMETOOLONG;
    Walk w{way, ::geteuid()};
    return reach_directory_of(p, p.size, w, dir);
}

int reach_entry(const char* path, const Way& way, Entry& entry) {
    if (!entry.name.assign(path)) return ENAMETOOLONG;
    if (!usable_name(entry.name.last())) return EINVAL;
    Walk w{way, ::geteuid()};
    if (int e = reach_directory_of(entry.name, entry.name.last_start(), w, &entry.dir)) return e;
    entry.name.assign(entry.name.last());
    PathText target;
    for (;;) {
        if (::fstatat(entry.dir, entry.name.c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.exists = false;
            return errno == ENOENT ? 0 : errno;
        }
        entry.exists = true;
        if (!S_ISLNK(entry.st.st_mode)) return 0;

        // Every look counts: an entry that keeps changing cannot hold the save.
        if (++w.links > max_links) return ELOOP;
        struct stat link;
        int e = read_link_entry(entry.dir, entry.name.c_str(), link, target);
        if (e == ENOTDIR || e == ENOENT) continue;  // no link any more: looked at anew
        if (e) return e;
        if (int e2 = link_may_be_followed(entry.dir, link, w.user)) return e2;
        if (!usable_name(target.last())) return EINVAL;
        entry.name.assign(target.last());
        // The target's directories, relative to the link's own directory, which the handle
        // is, or from /; walked as any link's target is.
        target.resize(target.last_start());
        if (int e2 = walk_down(&entry.dir, target, 0, w)) return e2;
    }
}

}  // namespace settings
