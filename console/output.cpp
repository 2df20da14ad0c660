#include "output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "posix/eintr.h"
#include "monotonic_clock.h"
#include "sign_off.h"
#include "signals.h"

namespace console {
namespace {

// Big enough for any one update of the 80x25 region (a full one in 16 colours is under 50 KB),
// so ncurses never waits on the pipe: it is emptied before each update.
constexpr int pipe_size = 1 << 20;

// How long one write may wait for a terminal that takes nothing: long enough for one that
// reads at all, short enough that the key loop notices a signal at once.
constexpr int write_wait_ms = 50;

// What is read from the pipe at a time, straight into the buffer.
constexpr std::size_t collect_step = 4096;
constexpr std::size_t exit_reserve = 4 * collect_step + sign_off_capacity;

}  // namespace

TerminalOutput::TerminalOutput() {
    fd_ = STDOUT_FILENO;
    int flags = fcntl(fd_, F_GETFL);
    blocking_ = flags < 0 || !(flags & O_NONBLOCK);
    curses_fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (curses_fd_ >= 0) curses_file_ = fdopen(curses_fd_, "w");
    if (!curses_file_) {
        if (curses_fd_ >= 0) close(curses_fd_);
        curses_fd_ = -1;
        curses_file_ = stdout;
    }
    // Room for a few screens' bytes and the sign-off, taken while memory is plentiful: the
    // buffer keeps it when it empties, and the exit need not ask for more.
    buffer_.reserve(exit_reserve);
}

TerminalOutput::~TerminalOutput() {
    if (curses_file_ && curses_file_ != stdout) std::fclose(curses_file_);
    if (pipe_read_ >= 0) close(pipe_read_);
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
    for (;;) {
        std::size_t had = buffer_.size();
        buffer_.resize(had + collect_step);
        ssize_t n = posix::retry_on_eintr([&] { return read(pipe_read_, &buffer_[had], collect_step); });
        buffer_.resize(had + (n > 0 && !gone_ ? static_cast<std::size_t>(n) : 0));
        if (n <= 0) break;
    }
}

void TerminalOutput::append(std::string_view bytes) {
    collect();
    if (!gone_) buffer_ += bytes;
}

bool TerminalOutput::pending() {
    collect();
    return sent_ < buffer_.size();
}

long TerminalOutput::write_once(const char* data, std::size_t size, bool& cut_short) {
    if (!blocking_) {
        cut_short = false;
        return posix::retry_on_eintr([&] { return write(fd_, data, size); });
    }
    signals::start_write_timer(write_wait_ms);
    ssize_t n = write(fd_, data, size);
    int saved = errno;
    signals::stop_write_timer();
    errno = saved;
    // A blocking write ends early only when a signal cuts it short: the timer, or one the key
    // loop wants to see.
    cut_short = (n >= 0 && static_cast<std::size_t>(n) < size) || (n < 0 && errno == EINTR);
    return n;
}

bool TerminalOutput::write_some() {
    collect();
    while (!gone_ && sent_ < buffer_.size()) {
        bool cut_short = false;
        long n = write_once(buffer_.data() + sent_, buffer_.size() - sent_, cut_short);
        if (n > 0) sent_ += static_cast<std::size_t>(n);
        if (cut_short || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) break;
        if (n <= 0) gone_ = true;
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
    using clock = MonotonicClock;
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
