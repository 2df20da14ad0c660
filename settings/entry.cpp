#include "entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace fs = std::filesystem;

namespace settings {

namespace {

constexpr int max_links = 40;  // as the kernel's own limit

bool sticky_and_world_writable(const struct stat& dir) {
    return (dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// A directory the save may have to write in but not read still serves as a handle, where the
// system can open one for search alone (Linux's O_PATH, POSIX's O_SEARCH); elsewhere such a
// directory cannot be used.
int open_directory(int at, const fs::path& dir) {
    int fd = ::openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#if defined(QUORVEL_HAVE_O_PATH)
    if (fd < 0 && errno == EACCES) fd = ::openat(at, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#elif defined(O_SEARCH)
    if (fd < 0 && errno == EACCES) fd = ::openat(at, dir.c_str(), O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#endif
    return fd;
}

bool read_link(int dir, const std::string& name, std::string& target) {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = ::readlinkat(dir, name.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buf.size()) {
            target.assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

bool usable_name(const fs::path& name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

bool may_follow_link(const struct stat& dir, const struct stat& link, uid_t user) {
    return link.st_uid == user || !sticky_and_world_writable(dir) || link.st_uid == dir.st_uid;
}

bool may_replace_file(const struct stat& dir, const struct stat& file, uid_t user) {
    return file.st_uid == user || !sticky_and_world_writable(dir) || file.st_uid == dir.st_uid;
}

Entry::~Entry() {
    if (dir >= 0) ::close(dir);
}

bool reach_entry(const fs::path& path, Entry& entry) {
    fs::path name = path.filename();
    if (!usable_name(name)) return false;
    fs::path parent = path.parent_path();
    entry.dir = open_directory(AT_FDCWD, parent.empty() ? fs::path(".") : parent);
    entry.name = name.string();
    for (int links = 0;; ++links) {
        if (entry.dir < 0) return false;
        if (::fstatat(entry.dir, entry.name.c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.exists = false;
            return errno == ENOENT;
        }
        entry.exists = true;
        if (!S_ISLNK(entry.st.st_mode)) return true;

        struct stat dir;
        std::string target;
        if (links == max_links || ::fstat(entry.dir, &dir) != 0 ||
            !may_follow_link(dir, entry.st, ::geteuid()) || !read_link(entry.dir, entry.name, target))
            return false;
        fs::path t = target;
        if (!usable_name(t.filename())) return false;
        fs::path t_parent = t.parent_path();
        // A relative target lies below the link's own directory, which the handle is.
        int next = open_directory(entry.dir, t_parent.empty() ? fs::path(".") : t_parent);
        ::close(entry.dir);
        entry.dir = next;
        entry.name = t.filename().string();
    }
}

}  // namespace settings
