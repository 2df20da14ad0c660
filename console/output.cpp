#include "output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "eintr.h"

namespace console {
namespace {

// Big enough for any one update of the 80x25 region (a full one in 16 colours is under 50 KB),
// so ncurses never waits on the pipe: it is emptied before each update.
constexpr int pipe_size = 1 << 20;

bool same_file(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino && sa.st_rdev == sb.st_rdev;
}

}  // namespace

TerminalOutput::TerminalOutput() {
    // A descriptor of our own: O_NONBLOCK on standard output would also change the shell's,
    // which shares it.
    if (const char* name = ttyname(STDOUT_FILENO)) {
        fd_ = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && !same_file(fd_, STDOUT_FILENO)) {
            close(fd_);
            fd_ = -1;
        }
    }
    own_fd_ = fd_ >= 0;
    if (!own_fd_) fd_ = STDOUT_FILENO;
    curses_fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (curses_fd_ >= 0) curses_file_ = fdopen(curses_fd_, "w");
    if (!curses_file_) {
        if (curses_fd_ >= 0) close(curses_fd_);
        curses_fd_ = -1;
        curses_file_ = stdout;
    }
}

TerminalOutput::~TerminalOutput() {
    if (curses_file_ && curses_file_ != stdout) std::fclose(curses_file_);
    if (pipe_read_ >= 0) close(pipe_read_);
    if (own_fd_) close(fd_);
}

void TerminalOutput::divert_curses() {
    if (curses_fd_ < 0 || pipe_read_ >= 0) return;
    int p[2];
    if (pipe(p) != 0) return;
#ifdef F_SETPIPE_SZ
    fcntl(p[1], F_SETPIPE_SZ, pipe_size);
#endif
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    fcntl(p[0], F_SETFD, FD_CLOEXEC);
    // ncurses keeps the descriptor number it was given; behind it now lies the pipe.
    std::fflush(curses_file_);
    if (dup2(p[1], curses_fd_) < 0) {
        close(p[0]);
        close(p[1]);
        return;
    }
    fcntl(curses_fd_, F_SETFD, FD_CLOEXEC);
    close(p[1]);
    pipe_read_ = p[0];
}

void TerminalOutput::collect() {
    if (pipe_read_ < 0) return;
    char buf[16384];
    ssize_t n;
    while ((n = retry_on_eintr([&] { return read(pipe_read_, buf, sizeof buf); })) > 0)
        if (!gone_) buffer_.append(buf, static_cast<std::size_t>(n));
}

void TerminalOutput::append(const std::string& bytes) {
    collect();
    if (!gone_) buffer_ += bytes;
}

bool TerminalOutput::pending() {
    collect();
    return sent_ < buffer_.size();
}

bool TerminalOutput::write_some() {
    collect();
    while (!gone_ && sent_ < buffer_.size()) {
        ssize_t n = retry_on_eintr(
            [&] { return write(fd_, buffer_.data() + sent_, buffer_.size() - sent_); });
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            gone_ = true;
        }
    }
    if (gone_ || sent_ == buffer_.size()) {
        buffer_.clear();
        sent_ = 0;
    } else if (sent_ > buffer_.size() / 2) {
        buffer_.erase(0, sent_);
        sent_ = 0;
    }
    return !gone_;
}

bool TerminalOutput::drain(int total_ms, int idle_ms) {
    using clock = std::chrono::steady_clock;
    auto end = clock::now() + std::chrono::milliseconds(total_ms);
    while (write_some() && pending()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        pollfd p{fd_, POLLOUT, 0};
        // A terminal that has stalled once is not waited for again.
        int ready = stalled_ || left <= 0
                        ? 0
                        : poll(&p, 1, static_cast<int>(left < idle_ms ? left : idle_ms));
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            stalled_ = true;
            return false;
        }
    }
    return !gone_;
}

}  // namespace console
