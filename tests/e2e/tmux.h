// Driving a real program in a real terminal emulator: a private tmux server, and the pane's
// contents as a grid of coloured cells.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/grid.h"
#include "support/process.h"

namespace e2e {

using support::Cell;
using support::environment_without;
using support::Grid;
using support::ProcessOptions;
using support::ProcessResult;
using support::run_process;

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
        std::string lang = "C.UTF-8";  // LANG for the command; empty: LANG unset
    };

    // The socket name is unique to this process and object; nothing runs until start.
    Tmux();
    ~Tmux();  // kills the server
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Starts the server with one detached session running command (an argv, no shell) in a
    // clean environment: PATH, HOME=cwd, LANG (C.UTF-8), TERM and options.env only; a command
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
