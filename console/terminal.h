// The presenter for a real terminal: shows the screen model through ncursesw and reads the
// keyboard through the key decoder.
#pragma once

#include <memory>

#include "presenter.h"

namespace console {

// Whether two descriptors lead to one and the same terminal: both its own side (a device such
// as /dev/pts/3, or /dev/tty for the controlling terminal), or both the same master of a
// pseudo-terminal. Keys read from the one and the screen drawn on the other must meet.
bool same_terminal(int a, int b);

class TerminalPresenter : public Presenter {
public:
    // Takes over the terminal on standard input and output; throws std::runtime_error with a
    // message for the user when the terminal cannot show a full screen.
    TerminalPresenter();
    ~TerminalPresenter() override;
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;

    int read_key(Screen& screen) override;
    void pause(Screen& screen, unsigned milliseconds) override;

    // Gives the terminal back as it was and leaves the last lines the program printed (its
    // sign-off) readable in the shell.
    void finish(const Screen& screen);

    // After finish(): where a signal (SIGTERM, SIGHUP …) led the program out, ends it by that
    // signal, as whoever sent it asked.
    void end_by_signal() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace console
