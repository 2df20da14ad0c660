// The terminal's output, which never blocks the program. ncurses writes into a pipe; from there
// the bytes go on to standard output as fast as the terminal takes them, each write bounded in
// time, so the key loop can go on watching its signals meanwhile. Inside console_terminal only.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace console {

class TerminalOutput {
public:
    // Writes to standard output. Its file description is the shell's too, so it is left as it
    // is (O_NONBLOCK there would outlast the program, should it be killed): a write waits at
    // most write_wait_ms for a terminal that takes nothing.
    TerminalOutput();
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    // The stream for newterm: for now the terminal itself, so that ncurses learns its size and
    // speed and sets its modes.
    FILE* curses_stream() const { return curses_file_; }
    // From here on what ncurses writes lands in the pipe. Without a pipe it keeps going to the
    // terminal directly, and may wait there.
    void divert_curses();

    // The descriptor the bytes go out on (for poll, and for the emergency restore).
    int fd() const { return fd_; }
    // Bytes for the terminal after what ncurses wrote so far.
    void append(std::string_view bytes);
    // Whether bytes are waiting for the terminal.
    bool pending();
    // Writes what the terminal takes now. False once it takes nothing any more (hung up);
    // everything waiting is dropped then.
    bool write_some();
    // Waits until everything has gone out, at most total_ms in all and idle_ms without the
    // terminal taking anything; false when something was left behind. Once that has happened,
    // only what the terminal takes at once goes out.
    bool drain(int total_ms, int idle_ms);

private:
    void collect();

    // One write: at once where the descriptor does not block, else within write_wait_ms.
    long write_once(const char* data, std::size_t size, bool& cut_short);

    int fd_ = -1;
    bool blocking_ = true;
    FILE* curses_file_ = nullptr;
    int curses_fd_ = -1;
    int pipe_read_ = -1;
    std::string buffer_;
    std::size_t sent_ = 0;  // of buffer_
    bool gone_ = false;
    bool stalled_ = false;
};

}  // namespace console
