#include "temporary.h"

#include <dirent.h>
#include <fcntl.h>
#if defined(QUORVEL_HAVE_GETRANDOM)
#include <sys/random.h>
#endif
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/eintr.h"

namespace settings {

namespace {

constexpr std::string_view name_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int max_tries = 100;

// The kernel's random bytes: getrandom where there is one, else /dev/urandom, which every
// system this builds on has.
bool random_bytes(unsigned char* buf, std::size_t size) {
#if defined(QUORVEL_HAVE_GETRANDOM)
    auto take = [](void* at, std::size_t left) { return ::getrandom(at, left, 0); };
    return posix::read_up_to(buf, size, take) == size;
#else
    int fd = ::open("/dev/urandom", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole = posix::read_up_to(fd, buf, size) == size;
    ::close(fd);
    return whole;
#endif
}

}  // namespace

bool is_temporary_name(std::string_view name) {
    if (name.size() != temporary_prefix.size() + temporary_random_chars ||
        name.substr(0, temporary_prefix.size()) != temporary_prefix)
        return false;
    return name.substr(temporary_prefix.size()).find_first_not_of(name_chars) ==
           std::string_view::npos;
}

int create_temporary(int dir, mode_t mode, PathText& name) {
    for (int i = 0; i < max_tries; ++i) {
        unsigned char r[temporary_random_chars];
        if (!random_bytes(r, sizeof r)) return -1;
        char chars[temporary_random_chars];
        for (std::size_t k = 0; k < sizeof chars; ++k) chars[k] = name_chars[r[k] % name_chars.size()];
        name.assign(temporary_prefix);
        name.append({chars, sizeof chars});
        int fd = ::openat(dir, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

namespace {

// A temporary of ours that a killed save left: removed once it is old enough.
void remove_if_stale(int dir, const char* name, std::time_t now) {
    if (!is_temporary_name(name)) return;
    struct stat st;
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime > stale_after_seconds)
        ::unlinkat(dir, name, 0);
}

}  // namespace

void remove_stale_temporaries(int dir, std::time_t now) {
    int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // a directory that cannot be read keeps what it holds
#if defined(__linux__) && defined(SYS_getdents64)
    // The kernel's records read straight into a static buffer: fdopendir allocates, and this
    // runs in the exit's save, where memory may have run out (glibc's malloc was seen to crash
    // there rather than fail). Each record: inode (8 bytes), offset (8), its length (2), type
    // (1), the name.
    static char records[32768];
    for (;;) {
        long n = ::syscall(SYS_getdents64, fd, records, sizeof records);
        if (n <= 0) break;
        for (long at = 0; at + 19 < n;) {
            unsigned short length;
            std::memcpy(&length, records + at + 16, sizeof length);
            if (length == 0) break;
            remove_if_stale(fd, records + at + 19, now);
            at += length;
        }
    }
    ::close(fd);
#else
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(d)) remove_if_stale(fd, e->d_name, now);
    ::closedir(d);
#endif
}

}  // namespace settings
