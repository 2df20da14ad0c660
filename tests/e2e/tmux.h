// Driving a real program in a real terminal emulator: child processes, a private tmux server,
// and the pane's contents as a grid of coloured cells.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// ---- child processes ----

struct ProcessOptions {
    std::string cwd;               // empty: the current directory
    std::vector<std::string> env;  // the whole environment of the child ("NAME=value")
    int stdin_fd = -1;             // -1: /dev/null
    int stdout_fd = -1;            // -1: captured into ProcessResult::out
    int stderr_fd = -1;            // -1: captured into ProcessResult::err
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

// Runs argv (argv[0] looked up along PATH when it has no '/') and waits for it.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options);

// The environment of this process, without the given variables (names, no '=').
std::vector<std::string> environment_without(const std::vector<std::string>& names);

// ---- the pane as cells ----

// Colours as tmux reports them: 0-255, or one of these.
constexpr int default_colour = -1;
constexpr int rgb_colour = -2;

struct Cell {
    std::string ch = " ";  // one character, UTF-8
    int fg = default_colour;
    int bg = default_colour;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    // False for cells tmux did not report: beyond the end of what a row holds (a row cleared to
    // its end keeps no cells there), so their colours are unknown.
    bool reported = false;

    bool blank() const { return ch == " "; }
};

class Grid {
public:
    Grid() = default;
    // From `capture-pane -p -e` output; the SGR state carries over from row to row, as tmux
    // writes it. Every character is taken as one column wide.
    Grid(const std::string& capture, int cols, int rows);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // 1-based, as the program counts.
    const Cell& at(int col, int row) const;
    // The row's characters without trailing blanks.
    std::string text(int row) const;
    // The first row (1-based) whose text contains s, or 0.
    int find(const std::string& s) const;
    // All rows, for failure messages.
    std::string dump() const;

private:
    int cols_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
};

// The characters of a UTF-8 string, one string each.
std::vector<std::string> utf8_chars(const std::string& s);

// ---- a private tmux server ----

class Tmux {
public:
    struct Options {
        std::string cwd;
        std::string term = "xterm-256color";
        int cols = 80;
        int rows = 25;
        std::vector<std::string> env;  // extra "NAME=value" for the command
        std::string path;              // PATH for the command; empty: this process's PATH
    };

    // The socket name is unique to this process and object; nothing runs until start.
    Tmux();
    ~Tmux();  // kills the server
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Starts the server with one detached session running command (an argv, no shell) in a
    // clean environment: PATH, HOME=cwd, LANG=C.UTF-8, TERM and options.env only; a command
    // without a '/' is looked up along that PATH. The pane stays after its command ends, so its
    // last picture and status can still be read. After kill, start may be called again.
    bool start(const std::vector<std::string>& command, const Options& options);

    // tmux key names: "Space", "Escape", "Enter", "Up", "C-Up", "M-PPage", ...
    bool send_keys(const std::vector<std::string>& keys);
    // Text typed as it stands.
    bool send_text(const std::string& text);
    bool resize(int cols, int rows);
    // Ends the server and waits for the pane's process to be gone, so that nothing writes into
    // its directory any more (also done by the destructor).
    void kill();

    // The pane as captured; empty with ok == false when tmux failed.
    std::string capture(bool* ok = nullptr);
    Grid grid(bool* ok = nullptr);
    // A tmux format about the pane, e.g. "#{cursor_flag}".
    std::string format(const std::string& fmt);

    // Polls the pane every 20 ms until done(grid) holds or the timeout passes (a guard against a
    // hang, not a measure of speed); returns the last grid either way.
    Grid wait_for(const std::function<bool(const Grid&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Polls until the pane's command has ended (true) or the timeout passes (false).
    bool wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    const std::string& socket() const { return socket_; }
    // The last tmux error, for failure messages.
    const std::string& last_error() const { return last_error_; }

private:
    ProcessResult tmux(const std::vector<std::string>& args);
    bool ok(const ProcessResult& r);

    std::string socket_;
    std::string socket_path_;
    int pane_pid_ = -1;
    std::string target_ = "e2e";
    bool started_ = false;
    std::string last_error_;
};

}  // namespace e2e
