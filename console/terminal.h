// The presenter for a real terminal: shows the screen model through ncursesw and reads the
// keyboard through the key decoder.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "presenter.h"

namespace console {

// Whether two descriptors lead to one and the same terminal: both its own side (a device such
// as /dev/pts/3, or /dev/tty for the controlling terminal), or both the same master of a
// pseudo-terminal. Keys read from the one and the screen drawn on the other must meet.
bool same_terminal(int a, int b);

// Thrown when the terminal description TERM names is a file that reading could wait on for
// ever (a FIFO, a device): path() is that file, for the message.
class UnreadableDescription : public std::runtime_error {
public:
    explicit UnreadableDescription(std::string path)
        : std::runtime_error("unreadable terminal description"), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// TERM names no terminal description that can be found: the name, for the message (empty when
// TERM is not set at all).
class UnknownTerminal : public std::runtime_error {
public:
    explicit UnknownTerminal(std::string name) : std::runtime_error("unknown terminal"), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class TerminalPresenter : public Presenter {
public:
    // Takes over the terminal on standard input and output; throws std::runtime_error with a
    // message for the user when the terminal cannot show a full screen, UnreadableDescription
    // when its description is no file to read.
    TerminalPresenter();
    ~TerminalPresenter() override;
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;

    int read_key(Screen& screen) override;
    void pause(Screen& screen, unsigned milliseconds) override;

    // Gives the terminal back as it was and leaves the last lines the program printed (its
    // sign-off) readable in the shell.
    void finish(const Screen& screen);

    // The signal (SIGTERM, SIGHUP …) that led the program out, or 0. Its action is the default
    // again after finish(), the C library's own 32 and 33 included.
    int ended_by_signal() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace console
