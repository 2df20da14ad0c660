#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "terminal.h"

namespace console {
namespace {

// The name of the terminal whose emulator's side (a pseudo-terminal's master) `fd` is, empty
// where it is not one.
std::string master_of(int fd) {
    const char* name = ptsname(fd);
    return name ? name : "";
}

// Whether `fd` is the terminal that controls this process's session, the one /dev/tty means:
// only of that one may it ask the foreground process group.
bool controls_this_session(int fd) { return tcgetpgrp(fd) != -1; }

}  // namespace

bool same_terminal(int a, int b) {
    struct stat sa = {}, sb = {};
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0 || !S_ISCHR(sa.st_mode) || !S_ISCHR(sb.st_mode))
        return false;
    // Every master is the same device (/dev/ptmx); each leads to its own terminal, and is not
    // that terminal's own side.
    const std::string ma = master_of(a), mb = master_of(b);
    if (!ma.empty() || !mb.empty()) return ma == mb;
    if (sa.st_rdev == sb.st_rdev) return true;
    // /dev/tty is a device of its own that stands for the controlling terminal.
    struct stat tty = {};
    if (stat("/dev/tty", &tty) != 0 || !S_ISCHR(tty.st_mode)) return false;
    if (sa.st_rdev == tty.st_rdev) return controls_this_session(b);
    if (sb.st_rdev == tty.st_rdev) return controls_this_session(a);
    return false;
}

}  // namespace console
