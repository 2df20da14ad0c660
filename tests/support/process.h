// Running programs for the tests and the benchmarks: a command with its output captured, and
// the real program on a pseudo-terminal of its own.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

// ---- a command, its output captured ----

struct ProcessOptions {
    std::string cwd;                           // empty: the current directory
    std::vector<std::string> env;              // the whole environment of the child ("NAME=value")
    int stdin_fd = -1;                         // -1: /dev/null
    int stdout_fd = -1;                        // -1: captured into ProcessResult::out
    int stderr_fd = -1;                        // -1: captured into ProcessResult::err
    std::chrono::milliseconds timeout{10000};  // then the child is killed
};

struct ProcessResult {
    int status = -1;  // as from waitpid
    bool timed_out = false;
    std::string out;
    std::string err;
    bool exited() const;
    int exit_code() const;  // -1 unless it exited
};

// Where `name` is along PATH (an empty entry is the current directory); nothing when no entry
// holds an executable of that name.
std::optional<std::string> program_on_path(const std::string& name);

// Runs argv (argv[0] looked up along PATH when it has no '/') and waits for it.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options);

// The environment of this process, without the given variables (names, no '=').
std::vector<std::string> environment_without(const std::vector<std::string>& names);

// Runs `body` in a forked child and gives its exit code, or 128 + the signal that ended it;
// what the child does to its process (limits, signals, another user) stays there.
int exit_code_in_child(const std::function<int()>& body);

// ---- a program on a pseudo-terminal ----

// How the program is started on its pty, beyond the defaults.
struct PtyOptions {
    // A command that starts the program, e.g. {"setpriv", "--reuid=61002", ...}: the binary
    // (and its argument) follow its words.
    std::vector<std::string> run_through;
    const char* arg = nullptr;  // its one argument, if any
    unsigned short rows = 25, cols = 80;
    std::vector<int> ignored_signals;            // SIG_IGN when it starts
    std::vector<std::pair<int, rlim_t>> limits;  // setrlimit, soft and hard
    std::vector<std::string> env;                // "NAME=value", set last (LANG, LC_ALL, ...)
};

// The program on a fresh pty in cooked mode, as a shell leaves it, with TERM=xterm-256color,
// LANG=C.UTF-8 and PATH=/usr/bin:/bin, no variable that would change its terminal (LC_ALL,
// LINES, TERMINFO, ESCDELAY, ...) and no descriptor open but the terminal.
class PtyProgram {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `binary` with `arg` (if any) in `dir`.
    PtyProgram(const std::string& binary, const std::string& dir, const char* arg = nullptr);
    PtyProgram(const std::string& binary, const std::string& dir, const PtyOptions& options);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Writes all of `bytes`; output is read only while they cannot go in.
    void send(const std::string& bytes);
    // Writes `input` while reading the output, and returns the moment `done` first held once
    // the last input byte was out; nothing when the guard time passed or the terminal closed.
    std::optional<Clock::time_point> send_until(const std::string& input, const std::function<bool()>& done,
                                                int guard_ms = 5000);
    // Reads output until it holds `text` (or the guard time passes); returns whether it came.
    bool wait_for(const std::string& text, int guard_ms = 5000);
    // Reads output until none has come for `quiet_ms`.
    void wait_quiet(int quiet_ms = 100, int guard_ms = 5000);
    // Output read since the last call to take_output().
    std::string take_output();
    // All the bytes read so far.
    std::size_t bytes_read() const { return output_.size(); }
    // Waits for the program to end; false when it has not ended within the guard time. Without
    // `read_output` the terminal takes none of its output meanwhile.
    bool wait_exit(int guard_ms = 5000, bool read_output = true);
    // Stops the program (SIGSTOP) and waits until it is; false when it had ended first.
    bool stop();
    // Sets the window size, as a terminal emulator does: the kernel sends SIGWINCH.
    void resize(unsigned short rows, unsigned short cols);
    void close_terminal();
    // The peak resident set so far, in KiB (-1 once the program is gone). Read from /proc:
    // a forked child's getrusage maxrss starts from its parent's.
    long peak_resident_kib() const;

    // Called with every piece of output as it is read, e.g. to feed a terminal emulator.
    std::function<void(const char* data, std::size_t size)> on_output;

    termios modes_at_start{};
    termios modes() const;
    Clock::time_point started;
    int status = 0;
    rusage usage{};
    pid_t pid = -1;

private:
    void launch(const std::string& binary, const std::string& dir, const PtyOptions& options);
    // Waits up to `timeout_ms` for output and reads what there is.
    void pump(int timeout_ms);
    int master_ = -1;
    std::string output_;
    std::size_t taken_ = 0;
    bool exited_ = false;
    bool closed_ = false;  // closed here, or end of file: every slave side is shut
};

// The terminal modes that matter for a shell, compared field by field.
bool same_modes(const termios& a, const termios& b);

}  // namespace support
