#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/eventfd.h>
#endif
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "posix/eintr.h"
#include "reserved_signals.h"

namespace console::signals {
namespace {

enum class Role : unsigned char {
    none,    // left alone
    notice,  // noted for the key loop: resize and job control
    ending,  // noted for the key loop, which ends the program cleanly
    crash,   // sent by another process: as ending; from a fault: the terminal back, then death
    ignore,  // a failed write says so through its error
};

constexpr int max_signal = NSIG;

// The write timer's signal.
constexpr int timer_signal = SIGALRM;

Role role_of(int signo) {
    // clang-format off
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
        return Role::crash;
    case SIGPIPE: case SIGXFSZ:
        return Role::ignore;
    default:
#ifdef SIGRTMIN
        if (signo >= SIGRTMIN && signo <= SIGRTMAX) return Role::ending;
#endif
        if (reserved::is_reserved(signo)) return Role::ending;
        return Role::none;
    }
    // clang-format on
}

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t pending[max_signal] = {};
Role roles[max_signal] = {};
bool changed[max_signal] = {};
struct sigaction before[max_signal];
bool installed = false;
// Set by start_noting(): before it, a signal that ends the program ends it at once.
volatile sig_atomic_t noting = 0;

// When the last SIGTSTP and the last SIGCONT came, counted together. Atomic: one handler may
// interrupt the other.
std::atomic<unsigned long> job_signals{0};
std::atomic<unsigned long> last_stop{0}, last_continue{0};
// SIGALRM was ignored at start: the handler the write timer needs stays, but a SIGALRM from
// elsewhere does nothing.
bool alarm_ignored = false;

// Filled before any fatal signal can need them; read only in the handler.
termios saved_modes;
volatile sig_atomic_t have_modes = 0;
char leave[256];
volatile sig_atomic_t leave_size = 0;
int leave_fd = -1;

// ---- the write timer ----

// Long enough for any terminal that reads at all to take a few bytes, short enough that a
// stalled one never holds up a signal noticeably.
constexpr int emergency_write_ms = 200;

enum class TimerKind : unsigned char {
    none,
    posix,
    interval
};
TimerKind timer_kind = TimerKind::none;
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
timer_t write_timer{};
#endif
char timer_tag;  // its address marks the write timer's signals
volatile sig_atomic_t timing = 0;

void create_write_timer() {
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = timer_signal;
    ev.sigev_value.sival_ptr = &timer_tag;
    if (timer_create(CLOCK_MONOTONIC, &ev, &write_timer) == 0) {
        timer_kind = TimerKind::posix;
        return;
    }
#endif
    // No POSIX timer (too many pending signals already, or none on this system): the
    // process's interval timer, unless whoever started the program set one for its own ends.
    itimerval now{};
    if (getitimer(ITIMER_REAL, &now) == 0 && now.it_value.tv_sec == 0 && now.it_value.tv_usec == 0)
        timer_kind = TimerKind::interval;
}

void delete_write_timer() {
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
    if (timer_kind == TimerKind::posix) timer_delete(write_timer);
#endif
    timer_kind = TimerKind::none;
}

bool from_write_timer(const siginfo_t* info) {
    if (!info) return false;
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
    if (timer_kind == TimerKind::posix)
        return info->si_code == SI_TIMER && info->si_value.sival_ptr == &timer_tag;
#endif
#ifdef SI_KERNEL
    if (timer_kind == TimerKind::interval) return timing && info->si_code == SI_KERNEL;
#endif
    return false;
}

// ---- the handlers ----

void note(int signo) {
    int saved = errno;
    if (signo == SIGTSTP) last_stop = ++job_signals;
    if (signo == SIGCONT) last_continue = ++job_signals;
    pending[signo] = 1;
    // Eight bytes for an eventfd counter; a pipe takes them as they are.
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(pipe_fds[1], &one, sizeof one);
    errno = saved;
}

// The descriptors a caught signal wakes the key loop through: one eventfd where there is
// one (a descriptor fewer, for a tight descriptor limit), else a pipe.
bool make_wake_up() {
#ifdef EFD_NONBLOCK
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd >= 0) {
        pipe_fds[0] = pipe_fds[1] = fd;
        return true;
    }
#endif
    if (pipe(pipe_fds) != 0) {
        pipe_fds[0] = pipe_fds[1] = -1;
        return false;
    }
    for (int fd : pipe_fds) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    return true;
}

// Gives `signo` its default action and sends it to the program itself, which ends by it.
void end_by(int signo) {
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    reserved::set_action(signo, &dfl, nullptr);
    // Not raise(): the C library refuses to raise the signals it keeps for itself.
    kill(getpid(), signo);
}

void die(int signo) {
    // Only async-signal-safe calls: give the terminal back, then die the way we were asked to.
    // Nothing here waits long on a terminal that does not read.
    if (leave_size && leave_fd >= 0) {
        start_write_timer(emergency_write_ms);
        [[maybe_unused]] ssize_t n = write(leave_fd, leave, static_cast<std::size_t>(leave_size));
        stop_write_timer();
    }
    if (have_modes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    end_by(signo);
}

void on_signal(int signo, siginfo_t* info, void*) {
    // The write timer only cuts a write short; the caller finds out from its result.
    if (signo == timer_signal && from_write_timer(info)) return;
    if (signo == timer_signal && alarm_ignored) return;
    Role role = roles[signo];
    if (role == Role::crash && !(info && sent_by_another_process(*info, getpid()))) {
        die(signo);
        return;
    }
    if (pipe_fds[1] < 0 || (!noting && role != Role::notice)) {
        // Nobody would hear of it (no wake-up, or no key loop yet): the terminal back and the
        // program ended is the best that is left.
        die(signo);
        return;
    }
    note(signo);
}

}  // namespace

bool ends_program(int signo) {
    if (signo <= 0 || signo >= max_signal) return false;
    Role role = role_of(signo);
    return role == Role::ending || role == Role::crash;
}

bool sent_by_another_process(const siginfo_t& info, pid_t self) {
    // Codes above zero are the kernel's own: a fault (SEGV_MAPERR, FPE_INTDIV …) or SI_KERNEL.
    // kill(), sigqueue(), tgkill() and the like give zero or less with the sender's id; abort()
    // and raise() in the program itself give its own.
    return info.si_code <= 0 && info.si_pid != 0 && info.si_pid != self;
}

int install() {
    if (installed) return pipe_fds[0];
    noting = 0;
    bool have_wake_up = make_wake_up();
    alarm_ignored = false;
    for (int signo = 1; signo < max_signal; ++signo) {
        Role role = role_of(signo);
        roles[signo] = role;
        changed[signo] = false;
        pending[signo] = 0;
        if (role == Role::none) continue;
        if (reserved::set_action(signo, nullptr, &before[signo]) != 0) continue;
        // Whoever started the program asked for this signal to be ignored (nohup, a shell
        // running it in the background): it stays so. The write timer still needs its signal.
        if (before[signo].sa_handler == SIG_IGN) {
            if (signo != timer_signal) continue;
            alarm_ignored = true;
        }
        struct sigaction sa = {};
        sigemptyset(&sa.sa_mask);
        sa.sa_sigaction = on_signal;
        sa.sa_flags = SA_SIGINFO;
        switch (role) {
            case Role::notice:
                if (!have_wake_up) {
                    if (signo == SIGCONT) continue;
                    // Resizes go unseen, and a stop from outside is refused rather than leave the
                    // terminal raw; ignored, they also keep ncurses from catching them itself.
                    sa.sa_handler = SIG_IGN;
                    sa.sa_flags = 0;
                    break;
                }
                sa.sa_flags |= SA_RESTART;
                break;
            case Role::ending:
            case Role::crash:
                // The timer's signal must interrupt the write it bounds; every other one lets an
                // interrupted call go on.
                if (signo != timer_signal) sa.sa_flags |= SA_RESTART;
                break;
            case Role::ignore:
                sa.sa_handler = SIG_IGN;
                sa.sa_flags = 0;
                break;
            case Role::none:
                continue;
        }
        if (reserved::set_action(signo, &sa, nullptr) == 0) changed[signo] = true;
    }
    // Blocked by whoever started the program, the timer's signal could not cut a write short.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, timer_signal);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
    if (changed[timer_signal]) create_write_timer();
    installed = true;
    return pipe_fds[0];
}

void start_noting() { noting = 1; }

void uninstall() {
    if (!installed) return;
    delete_write_timer();
    for (int signo = 1; signo < max_signal; ++signo)
        if (changed[signo]) reserved::set_action(signo, &before[signo], nullptr);
    if (pipe_fds[1] >= 0 && pipe_fds[1] != pipe_fds[0]) close(pipe_fds[1]);
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    pipe_fds[0] = pipe_fds[1] = -1;
    installed = false;
}

int take() {
    if (pipe_fds[0] >= 0) {
        char buf[64];
        while (posix::retry_on_eintr([&] { return read(pipe_fds[0], buf, sizeof buf); }) > 0) {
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

bool stop_wanted() { return last_stop > last_continue; }

void hold_ending_signals(sigset_t& before_mask) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signo = 1; signo < max_signal; ++signo)
        if (role_of(signo) == Role::ending && signo != timer_signal) sigaddset(&ending, signo);
    sigprocmask(SIG_BLOCK, &ending, &before_mask);
}

void start_write_timer(int milliseconds) {
    timing = 1;
    itimerval iv{};
    iv.it_value.tv_sec = milliseconds / 1000;
    iv.it_value.tv_usec = (milliseconds % 1000) * 1000;
    switch (timer_kind) {
        case TimerKind::posix: {
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
            itimerspec its{};
            its.it_value.tv_sec = iv.it_value.tv_sec;
            its.it_value.tv_nsec = iv.it_value.tv_usec * 1000L;
            timer_settime(write_timer, 0, &its, nullptr);
#endif
            break;
        }
        case TimerKind::interval:
            setitimer(ITIMER_REAL, &iv, nullptr);
            break;
        case TimerKind::none:
            break;
    }
}

void stop_write_timer() {
    switch (timer_kind) {
        case TimerKind::posix: {
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
            itimerspec off{};
            timer_settime(write_timer, 0, &off, nullptr);
#endif
            break;
        }
        case TimerKind::interval: {
            itimerval off{};
            setitimer(ITIMER_REAL, &off, nullptr);
            break;
        }
        case TimerKind::none:
            break;
    }
    timing = 0;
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
