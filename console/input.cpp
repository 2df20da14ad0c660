// The terminal presenter's input loop: keys from standard input, signals from their wake-up
// descriptor, and the screen shown whenever the program is about to wait.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "posix/eintr.h"
#include "signals.h"
#include "terminal_impl.h"

namespace console {

using Clock = MonotonicClock;

void TerminalPresenter::Impl::take_signal(int signo, bool& redraw) {
    switch (signo) {
        case SIGWINCH:
            redraw = true;
            break;
        case SIGCONT:
            // Resumed from outside: whoever had the terminal meanwhile may have changed it.
            enter_program_modes();
            redraw = true;
            break;
        case SIGTSTP:
            // Only sent from outside (the keyboard's Ctrl+Z is a key): step aside properly,
            // unless a SIGCONT has come since.
            if (!signals::stop_wanted()) break;
            endwin();
            out.drain(1000, 1000);
            leave_program_modes();
            // Continued, the program may have been asked to stop again meanwhile.
            while (signals::stop_wanted()) kill(getpid(), SIGSTOP);
            enter_program_modes();
            redraw = true;
            break;
        case SIGHUP:
            terminal_gone = true;
            input_ended = true;
            quit = true;
            quit_signal = SIGHUP;
            break;
        default:
            if (signals::ends_program(signo)) {
                quit = true;
                if (!quit_signal) quit_signal = signo;
            }
            break;
    }
}

void TerminalPresenter::Impl::handle_signals(Screen& screen) {
    bool redraw = false;
    while (int signo = signals::take()) take_signal(signo, redraw);
    if (redraw && !terminal_gone) {
        resize();
        show(screen);
    }
}

bool TerminalPresenter::Impl::input_or_signal_ready() const {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    return poll(fds, 2, 0) > 0;
}

void TerminalPresenter::Impl::read_input() {
    unsigned char buf[4096];
    ssize_t n = posix::retry_on_eintr([&] { return read(STDIN_FILENO, buf, sizeof buf); });
    if (n > 0) {
        decoder.feed(buf, static_cast<std::size_t>(n));
        if (decoder.waiting())
            escape_deadline = Clock::now() + std::chrono::milliseconds(escape_wait_ms);
    } else if (n == 0 || errno != EAGAIN) {
        input_ended = terminal_gone = true;
    }
}

void TerminalPresenter::Impl::wait(Screen& screen, bool keys, const Clock::time_point* deadline) {
    int timeout = -1;
    if (deadline) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        if (left <= 0) return;
        timeout = static_cast<int>(left);
    }
    bool sending = !terminal_gone && out.pending();
    pollfd fds[3] = {{keys ? STDIN_FILENO : -1, POLLIN, 0},
                     {signal_fd, POLLIN, 0},
                     {sending ? out.fd() : -1, POLLOUT, 0}};
    int ready = poll(fds, 3, timeout);
    if (ready < 0) {
        if (errno != EINTR) input_ended = terminal_gone = true;
        return;
    }
    if (fds[1].revents & POLLIN) handle_signals(screen);
    if (fds[2].revents) {
        send_output();
        if (frame_owed && !terminal_gone) show(screen);
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) read_input();
}

int TerminalPresenter::read_key(Screen& screen) {
    Impl& t = *impl_;
    for (;;) {
        int code = t.decoder.next();
        if (code >= 0) return code;
        // Asked to end, or no keyboard any more: leave the way ESC does, which saves.
        if (t.quit || t.input_ended) return 27;
        if (t.decoder.waiting() && Clock::now() >= t.escape_deadline) {
            t.decoder.flush_pending();
            continue;
        }
        // Keys already queued are taken without showing the frames in between.
        if (!t.input_or_signal_ready()) t.show(screen);
        t.wait(screen, true, t.decoder.waiting() ? &t.escape_deadline : nullptr);
    }
}

void TerminalPresenter::pause(Screen& screen, unsigned milliseconds) {
    Impl& t = *impl_;
    // Asked to end (or nobody left to read it): the message is not waited for.
    if (t.quit || t.terminal_gone) return;
    t.show(screen);
    auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!t.quit && !t.terminal_gone && Clock::now() < until) t.wait(screen, false, &until);
}

}  // namespace console
