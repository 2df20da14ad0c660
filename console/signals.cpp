#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "eintr.h"

namespace console::signals {
namespace {

enum class Role : unsigned char {
    none,    // left alone
    notice,  // noted for the key loop: resize and job control
    ending,  // noted for the key loop, which ends the program cleanly
    fatal,   // a crash: the terminal back at once, then the default action
    ignore,  // a failed write says so through its error
};

constexpr int max_signal = NSIG;

Role role_of(int signo) {
    switch (signo) {
    case SIGWINCH: case SIGCONT: case SIGTSTP:
        return Role::notice;
    case SIGTERM: case SIGHUP: case SIGINT: case SIGQUIT: case SIGUSR1: case SIGUSR2:
    case SIGALRM: case SIGVTALRM: case SIGPROF: case SIGXCPU:
#ifdef SIGIO
    case SIGIO:
#endif
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
        return Role::ending;
    case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGABRT: case SIGTRAP: case SIGSYS:
        return Role::fatal;
    case SIGPIPE: case SIGXFSZ:
        return Role::ignore;
    default:
#ifdef SIGRTMIN
        if (signo >= SIGRTMIN && signo <= SIGRTMAX) return Role::ending;
#endif
        return Role::none;
    }
}

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t pending[max_signal] = {};
bool changed[max_signal] = {};
struct sigaction before[max_signal];
bool installed = false;

// Filled before any fatal signal can need them; read only in the handler.
termios saved_modes;
volatile sig_atomic_t have_modes = 0;
char leave[256];
volatile sig_atomic_t leave_size = 0;
int leave_fd = -1;

void note(int signo) {
    int saved = errno;
    pending[signo] = 1;
    char b = 0;
    [[maybe_unused]] ssize_t n = write(pipe_fds[1], &b, 1);
    errno = saved;
}

void die(int signo) {
    // Only async-signal-safe calls: give the terminal back, then die the way we were asked to.
    // Nothing here waits on a terminal that does not read.
    if (leave_size && leave_fd >= 0) {
        [[maybe_unused]] ssize_t n = write(leave_fd, leave, static_cast<std::size_t>(leave_size));
    }
    if (have_modes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    signal(signo, SIG_DFL);
    raise(signo);
}

}  // namespace

bool ends_program(int signo) { return signo > 0 && signo < max_signal && role_of(signo) == Role::ending; }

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
    for (int signo = 1; signo < max_signal; ++signo) {
        Role role = role_of(signo);
        changed[signo] = false;
        pending[signo] = 0;
        if (role == Role::none) continue;
        if (sigaction(signo, nullptr, &before[signo]) != 0) continue;
        // Whoever started the program asked for this signal to be ignored (nohup, a shell
        // running it in the background): it stays so.
        if (before[signo].sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        switch (role) {
        case Role::notice:
        case Role::ending:
            if (have_pipe) {
                sa.sa_handler = note;
                sa.sa_flags = SA_RESTART;
            } else if (role == Role::ending) {
                // Nobody would hear of it: the terminal back and the program ended is the
                // best that is left.
                sa.sa_handler = die;
                sa.sa_flags = SA_RESETHAND;
            } else if (signo != SIGCONT) {
                // Resizes go unseen, and a stop from outside is refused rather than leave the
                // terminal raw; ignored, they also keep ncurses from catching them itself.
                sa.sa_handler = SIG_IGN;
            } else {
                continue;
            }
            break;
        case Role::fatal:
            sa.sa_handler = die;
            sa.sa_flags = SA_RESETHAND;
            break;
        case Role::ignore:
            sa.sa_handler = SIG_IGN;
            break;
        case Role::none:
            continue;
        }
        if (sigaction(signo, &sa, nullptr) == 0) changed[signo] = true;
    }
    installed = true;
    return pipe_fds[0];
}

void uninstall() {
    if (!installed) return;
    for (int signo = 1; signo < max_signal; ++signo)
        if (changed[signo]) sigaction(signo, &before[signo], nullptr);
    for (int& fd : pipe_fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    installed = false;
}

int take() {
    if (pipe_fds[0] >= 0) {
        char buf[64];
        while (retry_on_eintr([&] { return read(pipe_fds[0], buf, sizeof buf); }) > 0) {
        }
    }
    for (int signo = 1; signo < max_signal; ++signo) {
        if (pending[signo]) {
            pending[signo] = 0;
            return signo;
        }
    }
    return 0;
}

void set_emergency_modes(const termios& modes) {
    saved_modes = modes;
    have_modes = 1;
}

void set_emergency_leave(int out_fd, const std::string& leave_sequence) {
    leave_size = 0;
    leave_fd = out_fd;
    std::size_t n = std::min(leave_sequence.size(), sizeof leave);
    std::memcpy(leave, leave_sequence.data(), n);
    leave_size = static_cast<sig_atomic_t>(n);
}

}  // namespace console::signals
