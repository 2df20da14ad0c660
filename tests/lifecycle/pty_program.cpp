/*
 * Runs a program as a child on a new pseudo-terminal, with the test holding the master side as
 * terminal and user. Output enters through pump() alone, which appends it to `output_`; `taken_`
 * marks where the part not yet handed out begins, and the waiting methods search or measure that
 * buffer. Once wait_exit() or stop() has reaped the child, `exited_` keeps the destructor from
 * signalling a pid that may belong to another process by then.
 */
#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

using clock_type = std::chrono::steady_clock;

int ms_since(clock_type::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t).count());
}

}  // namespace

PtyProgram::PtyProgram(const std::string& binary, const std::string& dir, const char* arg) {
    PtyOptions options;
    options.arg = arg;
    launch(binary, dir, options);
}

PtyProgram::PtyProgram(const std::string& binary, const std::string& dir, const PtyOptions& options) {
    launch(binary, dir, options);
}

void PtyProgram::launch(const std::string& binary, const std::string& dir, const PtyOptions& options) {
    const char* arg = options.arg;
    winsize ws{};
    ws.ws_row = options.rows;
    ws.ws_col = options.cols;
    // A cooked terminal as a shell leaves it.
    termios t{};
    cfmakeraw(&t);
    t.c_iflag = ICRNL | IXON | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    t.c_cflag = CS8 | CREAD;
    t.c_cc[VINTR] = 3;
    t.c_cc[VQUIT] = 28;
    t.c_cc[VERASE] = 127;
    t.c_cc[VKILL] = 21;
    t.c_cc[VEOF] = 4;
    t.c_cc[VSUSP] = 26;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    // Kept from the modes asked for, before the child can change any, as the reference for
    // same_modes().
    modes_at_start = t;

    // The child becomes leader of a new session with the slave side as its controlling terminal
    // and descriptors 0 to 2; the parent gets the master.
    pid = forkpty(&master_, nullptr, &t, &ws);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // _exit() because the child is still a copy of the test runner, whose exit handlers and
        // buffered output must not run twice.
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        setenv("PATH", "/usr/bin:/bin", 1);
        // Only the terminal open, as a shell starts it: descriptors the test runner leaves open
        // would count against a descriptor limit.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        // Ignored signals stay ignored across exec, whereas handlers would be reset.
        for (int sig : options.ignored_signals) signal(sig, SIG_IGN);
        for (auto [resource, value] : options.limits) {
            rlimit limit{value, value};
            if (setrlimit(resource, &limit) != 0) _exit(125);
        }
        if (arg)
            execl(binary.c_str(), binary.c_str(), arg, static_cast<char*>(nullptr));
        else
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Non-blocking, so that pump() can read until nothing is left and send() can't hang on a full
    // input queue.
    fcntl(master_, F_SETFL, O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
    if (!exited_ && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyProgram::pump(int timeout_ms) {
    if (master_ < 0) return;
    pollfd fd{master_, POLLIN, 0};
    // A timeout and an interrupted poll look the same here; callers loop against their own guard
    // time.
    if (poll(&fd, 1, timeout_ms) <= 0) return;
    char buf[8192];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        output_.append(buf, static_cast<std::size_t>(n));
    }
}

void PtyProgram::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        // A write may take only part of the bytes. When it takes none, output is drained, since a
        // program stuck writing to a full terminal reads no keys.
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            pump(10);
    }
}

bool PtyProgram::wait_for(const std::string& text, int guard_ms) {
    auto start = clock_type::now();
    // An empty text waits for any new output at all.
    while (text.empty() ? output_.size() <= taken_ : output_.find(text, taken_) == std::string::npos) {
        if (ms_since(start) > guard_ms) return false;
        pump(20);
    }
    return true;
}

// Each growth of the buffer restarts the quiet period: with 100 ms, output at 0, 60 and 150 ms
// ends the wait at about 250 ms.
void PtyProgram::wait_quiet(int quiet_ms, int guard_ms) {
    auto start = clock_type::now();
    auto last = clock_type::now();
    std::size_t seen = output_.size();
    while (ms_since(last) < quiet_ms && ms_since(start) < guard_ms) {
        pump(10);
        if (output_.size() != seen) {
            seen = output_.size();
            last = clock_type::now();
        }
    }
}

std::string PtyProgram::take_output() {
    pump(0);
    // With 800 bytes read and `taken_` at 500, this returns the last 300 and moves the mark to
    // 800.
    std::string s = output_.substr(taken_);
    taken_ = output_.size();
    return s;
}

bool PtyProgram::wait_exit(int guard_ms, bool read_output) {
    auto start = clock_type::now();
    while (!exited_) {
        // WNOHANG lets the loop keep reading, without which a program with much to write could
        // block and never end.
        pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid) {
            exited_ = true;
            break;
        }
        if (ms_since(start) > guard_ms) return false;
        if (read_output)
            pump(10);
        else
            usleep(10000);
    }
    // Picks up what was written between the last read and the exit.
    if (read_output) pump(0);
    return true;
}

bool PtyProgram::stop() {
    kill(pid, SIGSTOP);
    // A local status, so that a mere stop doesn't overwrite `status`; it is copied there only if
    // the child turns out to have ended.
    int st = 0;
    if (wait4(pid, &st, WUNTRACED, &usage) != pid) return false;
    if (WIFSTOPPED(st)) return true;
    exited_ = true;
    status = st;
    return false;
}

void PtyProgram::resize(unsigned short rows, unsigned short cols) {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends the program SIGWINCH
}

void PtyProgram::close_terminal() {
    close(master_);
    // Makes pump() return at once and keeps the destructor from closing the descriptor twice.
    master_ = -1;
}

termios PtyProgram::modes() const {
    termios t{};
    // On Linux the master reports the slave's modes, so this works even after the program has
    // ended.
    tcgetattr(master_, &t);
    return t;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
