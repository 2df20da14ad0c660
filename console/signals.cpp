#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace console::signals {
namespace {

int pipe_fds[2] = {-1, -1};

constexpr int forwarded[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction old_forwarded[sizeof forwarded / sizeof *forwarded];
struct sigaction old_fatal[sizeof fatal / sizeof *fatal];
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
    if (pipe(pipe_fds) == 0) {
        for (int fd : pipe_fds) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = forward;
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof forwarded / sizeof *forwarded; ++i)
        sigaction(forwarded[i], &sa, &old_forwarded[i]);
    sa.sa_handler = die;
    sa.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < sizeof fatal / sizeof *fatal; ++i)
        sigaction(fatal[i], &sa, &old_fatal[i]);
    installed = true;
    return pipe_fds[0];
}

void uninstall() {
    if (!installed) return;
    for (std::size_t i = 0; i < sizeof forwarded / sizeof *forwarded; ++i)
        sigaction(forwarded[i], &old_forwarded[i], nullptr);
    for (std::size_t i = 0; i < sizeof fatal / sizeof *fatal; ++i)
        sigaction(fatal[i], &old_fatal[i], nullptr);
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
