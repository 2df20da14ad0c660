#include "tmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

// ---- child processes ----

bool ProcessResult::exited() const { return status >= 0 && WIFEXITED(status); }
int ProcessResult::exit_code() const { return exited() ? WEXITSTATUS(status) : -1; }

namespace {

std::string find_in_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return name;  // execve fails and says so
        start = end + 1;
    }
}

std::vector<char*> c_strings(const std::vector<std::string>& v) {
    std::vector<char*> out;
    for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

void close_pipe(int p[2]) {
    for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) close(p[i]);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessResult result;
    if (argv.empty()) return result;

    // Everything the child needs is prepared before fork: after it only exec-safe calls.
    std::string program = find_in_path(argv[0]);
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(options.env);
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if ((options.stdout_fd < 0 && pipe2(out_pipe, O_CLOEXEC) != 0) ||
        (options.stderr_fd < 0 && pipe2(err_pipe, O_CLOEXEC) != 0)) {
        close_pipe(out_pipe);
        close_pipe(err_pipe);
        result.err = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);

    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal of ours leaks into the child
        int in = options.stdin_fd >= 0 ? options.stdin_fd : null_fd;
        int out = options.stdout_fd >= 0 ? options.stdout_fd : out_pipe[1];
        int err = options.stderr_fd >= 0 ? options.stderr_fd : err_pipe[1];
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        execve(program.c_str(), args.data(), envp.data());
        _exit(127);
    }
    if (null_fd >= 0) close(null_fd);
    if (out_pipe[1] >= 0) close(out_pipe[1]);
    if (err_pipe[1] >= 0) close(err_pipe[1]);
    if (pid < 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        result.err = std::string("fork: ") + std::strerror(errno);
        return result;
    }

    auto deadline = std::chrono::steady_clock::now() + options.timeout;
    int fds[2] = {out_pipe[0], err_pipe[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    for (;;) {
        pollfd p[2];
        int n = 0;
        int which[2];
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) {
                p[n] = {fds[i], POLLIN, 0};
                which[n++] = i;
            }
        if (n == 0) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timed_out = true;
            break;
        }
        int ready = poll(p, static_cast<nfds_t>(n), static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        for (int k = 0; k < n; ++k) {
            if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t got = read(p[k].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[which[k]]->append(buf, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[which[k]]);
                fds[which[k]] = -1;
            }
        }
    }
    for (int fd : fds)
        if (fd >= 0) close(fd);

    // The output may be closed while the child still runs (or it never had pipes).
    for (;;) {
        pid_t w = waitpid(pid, &result.status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            waitpid(pid, &result.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result;
}

std::vector<std::string> environment_without(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& n : names) drop = drop || n == name;
        if (!drop) out.push_back(entry);
    }
    return out;
}

// ---- the pane as cells ----

std::vector<std::string> utf8_chars(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + len > s.size()) len = s.size() - i;
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

namespace {

struct Sgr {
    int fg = default_colour;
    int bg = default_colour;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// Applies one SGR parameter list ("1;37;46", "38;5;15", "" for reset).
void apply_sgr(Sgr& s, const std::string& params) {
    std::vector<int> p;
    std::string cur;
    for (char c : params + ";") {
        if (c == ';' || c == ':') {
            p.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
            cur.clear();
        } else {
            cur += c;
        }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            s = Sgr{};
        } else if (v == 1) {
            s.bold = true;
        } else if (v == 5 || v == 6) {
            s.blink = true;
        } else if (v == 7) {
            s.reverse = true;
        } else if (v == 21 || v == 22) {
            s.bold = false;
        } else if (v == 25) {
            s.blink = false;
        } else if (v == 27) {
            s.reverse = false;
        } else if (v >= 30 && v <= 37) {
            s.fg = v - 30;
        } else if (v >= 40 && v <= 47) {
            s.bg = v - 40;
        } else if (v >= 90 && v <= 97) {
            s.fg = v - 90 + 8;
        } else if (v >= 100 && v <= 107) {
            s.bg = v - 100 + 8;
        } else if (v == 39) {
            s.fg = default_colour;
        } else if (v == 49) {
            s.bg = default_colour;
        } else if (v == 38 || v == 48) {
            int& target = v == 38 ? s.fg : s.bg;
            if (i + 2 < p.size() && p[i + 1] == 5) {
                target = p[i + 2];
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                target = rgb_colour;
                i += 4;
            }
        }
        // Everything else (italics, underline, ...) the program never uses.
    }
}

}  // namespace

Grid::Grid(const std::string& capture, int cols, int rows)
    : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {
    Sgr sgr;
    int row = 1;
    int col = 1;
    for (std::size_t i = 0; i < capture.size();) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            ++row;
            col = 1;
            ++i;
            continue;
        }
        if (c == 0x1B) {
            if (i + 1 < capture.size() && capture[i + 1] == '[') {
                std::size_t j = i + 2;
                while (j < capture.size() && (capture[j] < 0x40 || capture[j] > 0x7E)) ++j;
                if (j < capture.size() && capture[j] == 'm') apply_sgr(sgr, capture.substr(i + 2, j - i - 2));
                i = j + 1;
            } else {
                i += 2;  // an escape the program never sends; skip it
            }
            continue;
        }
        if (c < 0x20) {
            ++i;
            continue;
        }
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (row <= rows_ && col <= cols_) {
            Cell& cell = cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
            cell.ch = capture.substr(i, len);
            cell.fg = sgr.fg;
            cell.bg = sgr.bg;
            cell.bold = sgr.bold;
            cell.blink = sgr.blink;
            cell.reverse = sgr.reverse;
            cell.reported = true;
        }
        ++col;
        i += len;
    }
}

const Cell& Grid::at(int col, int row) const {
    static const Cell outside;
    if (col < 1 || col > cols_ || row < 1 || row > rows_) return outside;
    return cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

std::string Grid::text(int row) const {
    std::string line;
    for (int col = 1; col <= cols_; ++col) line += at(col, row).ch;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

int Grid::find(const std::string& s) const {
    for (int row = 1; row <= rows_; ++row)
        if (text(row).find(s) != std::string::npos) return row;
    return 0;
}

std::string Grid::dump() const {
    std::ostringstream out;
    for (int row = 1; row <= rows_; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << text(row) << "\n";
    }
    return out.str();
}

// ---- a private tmux server ----

Tmux::Tmux() {
    static std::atomic<int> count{0};
    socket_ = "quorvel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

Tmux::~Tmux() { kill(); }

namespace {

// Gone, or a zombie nobody has reaped yet.
bool process_gone(int pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

}  // namespace

void Tmux::kill() {
    if (!started_) return;
    started_ = false;
    tmux({"kill-server"});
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
    last_error_ = r.timed_out                              ? "tmux did not answer"
                  : r.exit_code() == 127 && r.err.empty() ? "tmux could not be run (is it installed?)"
                  : r.err.empty()                         ? "tmux failed"
                                                          : r.err;
    while (!last_error_.empty() && last_error_.back() == '\n') last_error_.pop_back();
    return false;
}

bool Tmux::start(const std::vector<std::string>& command, const Options& o) {
    const char* caller_path = std::getenv("PATH");
    const std::string path = !o.path.empty() ? o.path : caller_path ? caller_path : "/usr/bin:/bin";
    std::vector<std::string> args = {
        "start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
        "new-session", "-d", "-s", target_, "-x", std::to_string(o.cols), "-y", std::to_string(o.rows),
    };
    if (!o.cwd.empty()) {
        args.push_back("-c");
        args.push_back(o.cwd);
    }
    // env -i: the pane sees exactly this environment, whatever tmux or the caller has.
    args.insert(args.end(), {"--", "env", "-i", "PATH=" + path,
                             "HOME=" + (o.cwd.empty() ? std::string("/") : o.cwd), "LANG=C.UTF-8",
                             "TERM=" + o.term});
    args.insert(args.end(), o.env.begin(), o.env.end());
    args.insert(args.end(), command.begin(), command.end());
    started_ = true;  // a half-started server is killed all the same
    if (!ok(tmux(args))) return false;
    socket_path_ = format("#{socket_path}");
    std::string pid = format("#{pane_pid}");
    pane_pid_ = pid.empty() ? -1 : std::atoi(pid.c_str());
    return true;
}

bool Tmux::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", target_};
    args.insert(args.end(), keys.begin(), keys.end());
    return ok(tmux(args));
}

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
        if (done(g) || std::chrono::steady_clock::now() >= deadline) return g;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool Tmux::wait_for_exit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::string dead = format("#{pane_dead}");
        if (dead == "1") return true;
        if (dead.empty() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace e2e
