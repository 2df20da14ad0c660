/*
 * Runs the tmux command line client once per request and turns its exit code and output into
 * results for tests that drive a terminal program. start must succeed before keys, captures or
 * waits mean anything, since they address the session it creates and kill relies on the pid and
 * socket path it records. The tmux helper builds the command line, ok judges the result and keeps
 * the error text, and format, capture and grid build on both. The two wait functions poll through
 * them until a condition holds, a deadline passes or tmux fails.
 */
#include "tmux.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

// ---- a private tmux server ----

Tmux::Tmux() {
    static std::atomic<int> count{0};
    // The pid keeps parallel test processes apart, the counter the objects within one process.
    socket_ = "quorvel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

Tmux::~Tmux() { kill(); }

namespace {

// Gone, or a zombie nobody has reaped yet.
bool process_gone(int pid) {
    // Signal 0 only probes. An error other than ESRCH, such as EPERM for a process of another
    // user, means the process still exists.
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name stands in parentheses and may itself hold spaces or ')', so the last one
    // counts: in "42 (a) b) Z 1" the state is two characters after it.
    std::size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

}  // namespace

void Tmux::kill() {
    if (!started_) return;
    // Cleared first, so a second call, such as the destructor's after an explicit kill, does
    // nothing.
    started_ = false;
    tmux({"kill-server"});
    // Zero or a negative pid would make ::kill probe process groups instead of one process.
    if (pane_pid_ > 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!process_gone(pane_pid_) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The server leaves its socket behind.
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
}

ProcessResult Tmux::tmux(const std::vector<std::string>& args) {
    // A clean client: no user configuration (-f /dev/null), our own server (-L), UTF-8 whatever
    // the caller's locale (-u, LANG), and no outer tmux to nest into.
    std::vector<std::string> argv = {"tmux", "-u", "-f", "/dev/null", "-L", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.env = environment_without({"TMUX", "TMUX_PANE", "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE"});
    options.env.push_back("LANG=C.UTF-8");
    return run_process(argv, options);
}

bool Tmux::ok(const ProcessResult& r) {
    if (r.exit_code() == 0) return true;
    // The order matters: a timeout is reported as such whatever else the result holds, and 127
    // counts as a missing tmux only when standard error is silent.
    last_error_ = r.timed_out                             ? "tmux did not answer"
                  : r.exit_code() == 127 && r.err.empty() ? "tmux could not be run (is it installed?)"
                  : r.err.empty()                         ? "tmux failed"
                                                          : r.err;
    while (!last_error_.empty() && last_error_.back() == '\n') last_error_.pop_back();
    return false;
}

bool Tmux::start(const std::vector<std::string>& command, const Options& o) {
    const char* caller_path = std::getenv("PATH");
    const std::string path = !o.path.empty() ? o.path
                             : caller_path   ? caller_path
                                             : "/usr/bin:/bin";
    // clang-format off
    std::vector<std::string> args = {
        "start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
        "new-session", "-d", "-s", target_, "-x", std::to_string(o.cols), "-y", std::to_string(o.rows),
    };
    // clang-format on
    if (!o.cwd.empty()) {
        args.push_back("-c");
        args.push_back(o.cwd);
    }
    // env -i: the pane sees exactly this environment, whatever tmux or the caller has.
    args.insert(args.end(), {"--", "env", "-i", "PATH=" + path,
                             "HOME=" + (o.cwd.empty() ? std::string("/") : o.cwd), "TERM=" + o.term});
    if (!o.lang.empty()) args.push_back("LANG=" + o.lang);
    // These follow the fixed variables because env applies assignments in order: a HOME= given
    // here replaces the one above.
    args.insert(args.end(), o.env.begin(), o.env.end());
    args.insert(args.end(), command.begin(), command.end());
    started_ = true;  // a half-started server is killed all the same
    // One call carries the whole sequence, with remain-on-exit set before the pane exists, so even
    // a command that ends at once leaves its pane readable.
    if (!ok(tmux(args))) return false;
    socket_path_ = format("#{socket_path}");
    std::string pid = format("#{pane_pid}");
    // With -1, kill skips its wait for the process.
    pane_pid_ = pid.empty() ? -1 : std::atoi(pid.c_str());
    return true;
}

bool Tmux::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", target_};
    args.insert(args.end(), keys.begin(), keys.end());
    return ok(tmux(args));
}

// Without -l, a text such as "Enter" would be pressed as that key.
bool Tmux::send_text(const std::string& text) { return ok(tmux({"send-keys", "-t", target_, "-l", text})); }

bool Tmux::resize(int cols, int rows) {
    return ok(tmux({"resize-window", "-t", target_, "-x", std::to_string(cols), "-y", std::to_string(rows)}));
}

std::string Tmux::capture(bool* success) {
    // -e: with colours; -N: keep the trailing blanks a row holds (their background counts).
    ProcessResult r = tmux({"capture-pane", "-p", "-e", "-N", "-t", target_});
    bool good = ok(r);
    if (success) *success = good;
    return good ? r.out : std::string();
}

std::string Tmux::format(const std::string& fmt) {
    ProcessResult r = tmux({"display-message", "-p", "-t", target_, fmt});
    // Failure looks the same as an empty value, so callers treat an empty string as tmux not
    // answering.
    if (!ok(r)) return {};
    std::string s = r.out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

Grid Tmux::grid(bool* success) {
    bool good = false;
    std::string size = format("#{pane_width} #{pane_height}");
    int cols = 0;
    int rows = 0;
    // An empty size leaves both numbers at 0, which skips the capture and reports failure.
    std::istringstream(size) >> cols >> rows;
    std::string text;
    if (cols > 0 && rows > 0) text = capture(&good);
    if (success) *success = good;
    return good ? Grid(text, cols, rows) : Grid();
}

Grid Tmux::wait_for(const std::function<bool(const Grid&)>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        bool good = false;
        Grid g = grid(&good);
        if (!good) return g;  // the server is gone: nothing will change any more
        // The grid is tested before the clock, so even a zero timeout examines one picture.
        if (done(g) || std::chrono::steady_clock::now() >= deadline) return g;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool Tmux::wait_for_exit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string dead = format("#{pane_dead}");
        if (dead == "1") return true;
        // An empty answer ends the wait early: without tmux the pane's state can't be learned.
        if (dead.empty() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace e2e
