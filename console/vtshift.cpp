#include "keys.h"

#if defined(__linux__)
#include <sys/ioctl.h>
#endif

namespace console {

int vt_shift_state(int fd) {
#if defined(__linux__)
    // TIOCLINUX subcode 6 asks the virtual console for the keyboard's shift state; a pty or
    // anything else refuses it.
    char arg = 6;
    if (ioctl(fd, TIOCLINUX, &arg) == 0) return static_cast<unsigned char>(arg);
#else
    (void)fd;
#endif
    return -1;
}

}  // namespace console
