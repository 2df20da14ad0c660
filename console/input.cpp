// The terminal presenter's input loop: keys from standard input, signals from their pipe, and
// the screen shown whenever the program is about to wait.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "eintr.h"
#include "terminal_impl.h"

namespace console {

void TerminalPresenter::Impl::handle_signals(Screen& screen) {
    unsigned char sigs[64];
    ssize_t n;
    bool redraw = false;
    while ((n = retry_on_eintr([&] { return read(signal_fd, sigs, sizeof sigs); })) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            switch (sigs[i]) {
            case SIGWINCH:
                redraw = true;
                break;
            case SIGCONT:
                // Resumed from outside: whoever had the terminal meanwhile may have changed it.
                reset_prog_mode();
                redraw = true;
                break;
            case SIGTSTP:
                // Only sent from outside (the keyboard's Ctrl+Z is a key): step aside properly.
                endwin();
                kill(getpid(), SIGSTOP);
                reset_prog_mode();
                redraw = true;
                break;
            case SIGHUP:
                terminal_gone = true;
                input_ended = true;
                quit = true;
                quit_signal = SIGHUP;
                break;
            default:  // SIGTERM, SIGINT, SIGQUIT
                quit = true;
                if (!quit_signal) quit_signal = sigs[i];
                break;
            }
        }
    }
    if (redraw && !terminal_gone) {
        resize();
        show(screen);
    }
}

int TerminalPresenter::read_key(Screen& screen) {
    Impl& t = *impl_;
    for (;;) {
        int code = t.decoder.next();
        if (code >= 0) return code;
        // Asked to end, or no keyboard any more: leave the way ESC does, which saves.
        if (t.quit || t.input_ended) return 27;

        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {t.signal_fd, POLLIN, 0}};
        // Keys already queued are taken without showing the frames in between.
        int ready = poll(fds, 2, 0);
        if (ready == 0) {
            t.show(screen);
            ready = poll(fds, 2, t.decoder.waiting() ? escape_wait_ms : -1);
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            t.input_ended = t.terminal_gone = true;
            continue;
        }
        if (ready == 0) {
            t.decoder.flush_pending();
            continue;
        }
        if (fds[1].revents & POLLIN) t.handle_signals(screen);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            unsigned char buf[4096];
            ssize_t n = retry_on_eintr([&] { return read(STDIN_FILENO, buf, sizeof buf); });
            if (n > 0)
                t.decoder.feed(buf, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                t.input_ended = t.terminal_gone = true;
        }
    }
}

void TerminalPresenter::pause(Screen& screen, unsigned milliseconds) {
    Impl& t = *impl_;
    if (t.terminal_gone) return;  // nobody is left to read it
    t.show(screen);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return;
        pollfd fd = {t.signal_fd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) > 0) t.handle_signals(screen);
        if (t.terminal_gone) return;
    }
}

}  // namespace console
