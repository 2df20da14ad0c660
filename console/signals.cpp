#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace console::signals {
namespace {

int pipe_fds[2] = {-1, -1};

struct Caught {
    int signo;
    struct sigaction before;  // put back by uninstall()
};
Caught forwarded[] = {{SIGWINCH, {}}, {SIGCONT, {}}, {SIGTSTP, {}}, {SIGTERM, {}},
                      {SIGHUP, {}},   {SIGINT, {}},  {SIGQUIT, {}}};
Caught fatal[] = {{SIGSEGV, {}}, {SIGBUS, {}}, {SIGFPE, {}}, {SIGILL, {}},
                  {SIGABRT, {}}, {SIGTRAP, {}}, {SIGSYS, {}}};
bool installed = false;

// Filled once before any fatal signal can need it; read only in the handler.
termios saved_modes;
bool have_modes = false;
char leave[256];
std::size_t leave_size = 0;

void forward(int signo) {
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(signo);
    [[maybe_unused]] ssize_t n = write(pipe_fds[1], &b, 1);
    errno = saved;
}

void die(int signo) {
    // Only async-signal-safe calls: give the terminal back, then die the way we were asked to.
    if (leave_size) {
        [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, leave, leave_size);
    }
    if (have_modes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    signal(signo, SIG_DFL);
    raise(signo);
}

}  // namespace

int install() {
    if (installed) return pipe_fds[0];
    bool have_pipe = pipe(pipe_fds) == 0;
    if (have_pipe) {
        for (int fd : pipe_fds) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    } else {
        pipe_fds[0] = pipe_fds[1] = -1;
    }
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    for (Caught& c : forwarded) {
        // Without the pipe nobody would hear of a signal: SIGTERM and the rest then only give
        // the terminal back before they end the program, and the others keep what they did.
        bool ends = c.signo != SIGWINCH && c.signo != SIGCONT && c.signo != SIGTSTP;
        sigaction(c.signo, nullptr, &c.before);
        if (have_pipe) {
            sa.sa_handler = forward;
            sa.sa_flags = SA_RESTART;
        } else if (ends) {
            sa.sa_handler = die;
            sa.sa_flags = SA_RESETHAND;
        } else {
            continue;
        }
        sigaction(c.signo, &sa, nullptr);
    }
    sa.sa_handler = die;
    sa.sa_flags = SA_RESETHAND;
    for (Caught& c : fatal) sigaction(c.signo, &sa, &c.before);
    installed = true;
    return pipe_fds[0];
}

void uninstall() {
    if (!installed) return;
    for (Caught& c : forwarded) sigaction(c.signo, &c.before, nullptr);
    for (Caught& c : fatal) sigaction(c.signo, &c.before, nullptr);
    for (int& fd : pipe_fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    installed = false;
}

void set_emergency_restore(const termios& modes, const std::string& leave_sequence) {
    saved_modes = modes;
    have_modes = true;
    leave_size = std::min(leave_sequence.size(), sizeof leave);
    std::memcpy(leave, leave_sequence.data(), leave_size);
}

}  // namespace console::signals
