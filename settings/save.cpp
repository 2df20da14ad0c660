#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "file.h"
#include "layout.h"

namespace fs = std::filesystem;

namespace settings {

namespace {

// The file a chain of links ends in, existing or not; empty for a loop.
fs::path link_target(fs::path p) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        fs::path t = fs::read_symlink(p, ec);
        if (ec) return {};
        p = t.is_absolute() ? t : p.parent_path() / t;
    }
    return {};
}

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

// A fresh name beside the target, made exclusively so that nothing else is overwritten.
int create_temp(const fs::path& target, mode_t mode, fs::path& temp) {
    std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid()) + ".";
    for (int i = 0; i < 100; ++i) {
        temp = target.parent_path() / (stem + std::to_string(i));
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The rename is made durable too; the new file is in place already, so a failure here is
// not one of the save.
void sync_directory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool save_to(const fs::path& path, long double fu, long double fo, long double r) {
    if (path.empty()) return false;
    fs::path target = link_target(path);
    if (target.empty()) return false;
    if (!target.has_parent_path()) target = fs::path(".") / target;

    struct stat st;
    bool existed = ::stat(target.c_str(), &st) == 0;
    if (!existed && errno != ENOENT) return false;
    if (existed) {
        // Where the old file could not be opened for writing, it is not replaced either; no
        // write bit at all makes it read-only for root as well.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    }

    fs::path temp;
    int fd = create_temp(target, existed ? 0600 : 0666, temp);
    if (fd < 0) return false;
    bool ok = true;
    if (existed) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; otherwise it becomes the saver's, as any new one.
        }
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    }
    FileImage image = file_image(fu, fo, r);
    ok = ok && write_all(fd, image.data(), image.size());
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    sync_directory(target.parent_path());
    return true;
}

}  // namespace settings
