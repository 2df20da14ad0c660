// The real program on a pseudo-terminal of 80x25, for tests of how it starts and ends.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <utility>
#include <vector>

// How the program is started, beyond the defaults.
struct PtyOptions {
    const char* arg = nullptr;
    unsigned short rows = 25, cols = 80;
    std::vector<int> ignored_signals;                // SIG_IGN when it starts
    std::vector<std::pair<int, rlim_t>> limits;      // setrlimit, soft and hard
};

class PtyProgram {
public:
    // Starts `binary` with `args` in `dir` on a fresh pty with TERM=xterm-256color.
    PtyProgram(const std::string& binary, const std::string& dir, const char* arg = nullptr);
    PtyProgram(const std::string& binary, const std::string& dir, const PtyOptions& options);
    ~PtyProgram();

    void send(const std::string& bytes);
    // Reads output until it holds `text` (or the guard time passes); returns whether it came.
    bool wait_for(const std::string& text, int guard_ms = 5000);
    // Reads output until none has come for `quiet_ms`.
    void wait_quiet(int quiet_ms = 100, int guard_ms = 5000);
    // Output read since the last call to take_output().
    std::string take_output();
    // Waits for the program to end; false when it has not ended within the guard time. Without
    // `read_output` the terminal takes none of its output meanwhile.
    bool wait_exit(int guard_ms = 5000, bool read_output = true);
    // Stops the program (SIGSTOP) and waits until it is; false when it had ended first.
    bool stop();
    // Sets the window size, as a terminal emulator does.
    void resize(unsigned short rows, unsigned short cols);
    void close_terminal();

    termios modes_at_start{};
    termios modes() const;
    int status = 0;
    rusage usage{};
    pid_t pid = -1;

private:
    void pump(int timeout_ms);
    void launch(const std::string& binary, const std::string& dir, const PtyOptions& options);
    int master_ = -1;
    std::string output_;
    std::size_t taken_ = 0;
    bool exited_ = false;
};

// The terminal modes that matter for a shell, compared field by field.
bool same_modes(const termios& a, const termios& b);
