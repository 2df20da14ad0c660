#include "vtshift.h"

#include <sys/ioctl.h>

#if defined(TIOCLINUX) && !defined(QUORVEL_PORTABLE_ONLY)
#include <linux/keyboard.h>
#include <linux/tiocl.h>

#include "keys.h"
#endif

namespace console {

#if defined(TIOCLINUX) && !defined(QUORVEL_PORTABLE_ONLY)
static_assert(vt_shift == KG_SHIFT && vt_altgr == KG_ALTGR && vt_ctrl == KG_CTRL &&
              vt_alt == KG_ALT && vt_shift_left == KG_SHIFTL && vt_shift_right == KG_SHIFTR &&
              vt_ctrl_left == KG_CTRLL && vt_ctrl_right == KG_CTRLR);
#endif

int vt_shift_state(int fd) {
#if defined(TIOCLINUX) && !defined(QUORVEL_PORTABLE_ONLY)
    // The virtual console answers with the shift state in place of the subcode; a pty or
    // anything else refuses.
    char arg = TIOCL_GETSHIFTSTATE;
    if (ioctl(fd, TIOCLINUX, &arg) == 0) return static_cast<unsigned char>(arg);
#else
    (void)fd;
#endif
    return -1;
}

}  // namespace console
