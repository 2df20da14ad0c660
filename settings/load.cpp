#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "entry.h"
#include "file.h"
#include "layout.h"
#include "posix/eintr.h"

namespace settings {

bool load_at(const char* path, const Way& way, extended::Real& fu, extended::Real& fo,
             extended::Real& r) {
    // A link is followed only as a save would follow it, so that a load never reads what the
    // save would not replace.
    Entry entry;
    if (!*path || reach_entry(path, way, entry) != 0 || !entry.exists) return false;
    // Opened for writing too, although only read: a read-only settings file is not loaded.
    int fd = ::openat(entry.dir, entry.name.c_str(),
                      O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The file that was reached, nothing put in its place meanwhile.
    bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
                  st.st_dev == entry.st.st_dev && st.st_ino == entry.st.st_ino;
    unsigned char buf[values_size];
    std::size_t got = usable ? posix::read_up_to(fd, buf, values_size) : 0;
    ::close(fd);
    if (got < values_size) return false;

    const std::optional<Values> v = values_from_image(buf, got);
    if (!v) return false;
    fu = v->fu;
    fo = v->fo;
    r = v->r;
    return true;
}

}  // namespace settings
