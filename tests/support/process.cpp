/*
 * Runs other programs for the tests in two ways: as a plain command whose output is caught through
 * pipes, and on a pseudo-terminal that the test drives as a user would. A pseudo-terminal session
 * is forked once by its constructor; after that, output reaches the test only through pump(),
 * which appends it to one growing buffer and notes when the program's side has shut. The waiting
 * calls search that buffer from the point where output was last taken, so taking output moves the
 * start of later searches. Waits are bounded by a deadline, and a child once reaped is marked so
 * that its pid is not signalled again.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pty.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace support {

// ---- a command, its output captured ----

bool ProcessResult::exited() const { return status >= 0 && WIFEXITED(status); }
// Real exit codes lie in 0 to 255, so -1 cannot be mistaken for one; it also covers a child ended
// by a signal.
int ProcessResult::exit_code() const { return exited() ? WEXITSTATUS(status) : -1; }

// An empty entry in PATH means the current directory: "/usr/bin::/bin" tries /usr/bin/name, ./name
// and /bin/name in that order, and the first one that may be executed wins.
std::optional<std::string> program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return std::nullopt;
        start = end + 1;
    }
}

namespace {

// The search uses the PATH of the test process, not the one in options.env. A name with a slash is
// used as it stands, so a relative one counts from options.cwd, because the child changes
// directory before execve.
std::string find_in_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    return program_on_path(name).value_or(name);  // execve fails and says so
}

// The pointers lead into the strings of `v`, which must outlive the result and stay unchanged; the
// null at the end is what exec needs to find the end of the list.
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

// One deadline covers both phases, reading until the pipes close and then waiting for the child.
// An empty argv gives the untouched result, without a fork.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessResult result;
    if (argv.empty()) return result;

    // Everything the child needs is prepared before fork: after it only exec-safe calls.
    std::string program = find_in_path(argv[0]);
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(options.env);
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends themselves out of the new program; the copies dup2 makes
    // on 0, 1 and 2 do not carry the flag and stay open. A stream the caller gave a descriptor for
    // gets no pipe, and its pair stays -1.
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
        // Reached only when execve fails. As in a shell, 127 means the program could not be
        // started; 126 above means its surroundings could not be set up.
        _exit(127);
    }
    if (null_fd >= 0) close(null_fd);
    // The parent must give up its write ends: while one is open anywhere, read never reports end
    // of file and the loop below would run to the deadline.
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
    // Both pipes are watched together, since a child blocked on a full error pipe would never
    // finish the output being read. `which` leads from a poll slot back to its stream: with stdout
    // already closed, slot 0 is stderr, so which[0] is 1.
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
            // A hang-up counts as readable too: data may still be in the pipe, and only a read of
            // 0 shows that it is drained.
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
        // After a timeout in the reading loop the deadline has already passed, so a child still
        // running is killed on the first turn here. The blocking waitpid then reaps it and leaves
        // the signal in the status.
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

// Names are compared whole, up to the first '=': dropping "LANG" keeps "LANGUAGE=en".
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

// ---- a program on a pseudo-terminal ----

namespace {

// Negative once `t` has passed, and cut towards zero: with 0.4 ms left it gives 0, which the
// callers take as time over.
int ms_until(PtyProgram::Clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t - PtyProgram::Clock::now()).count());
}

}  // namespace

PtyProgram::PtyProgram(const std::string& binary, const std::string& dir, const char* arg) {
    PtyOptions options;
    options.arg = arg;
    launch(binary, dir, options);
}

PtyProgram::PtyProgram(const std::string& binary, const std::string& dir, const PtyOptions& options) {
    launch(binary, dir, options);
}

void PtyProgram::launch(const std::string& binary, const std::string& dir, const PtyOptions& options) {
    const char* arg = options.arg;
    winsize ws{};
    ws.ws_row = options.rows;
    ws.ws_col = options.cols;
    // A cooked terminal as a shell leaves it.
    termios t{};
    cfmakeraw(&t);
    // These assignments replace all four flag words, so none of the raw settings remain in them:
    // input is line by line with echo, and control characters raise signals.
    t.c_iflag = ICRNL | IXON | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    t.c_cflag = CS8 | CREAD;
    t.c_cc[VINTR] = 3;
    t.c_cc[VQUIT] = 28;
    t.c_cc[VERASE] = 127;
    t.c_cc[VKILL] = 21;
    t.c_cc[VEOF] = 4;
    t.c_cc[VSUSP] = 26;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    modes_at_start = t;

    // The wrapper's words come first: run_through {"wrap"}, binary "/b/prog" and arg "x" give
    // "wrap /b/prog x". It is then the wrapper that execvp starts and that `pid` names.
    std::vector<std::string> words = options.run_through;
    words.push_back(binary);
    if (arg) words.push_back(arg);
    std::vector<char*> argv = c_strings(words);

    int slave = -1;
    if (openpty(&master_, &slave, nullptr, &t, &ws) != 0) throw std::runtime_error("openpty failed");
    // The start-up the benchmark measures begins here, once the terminal is there.
    started = Clock::now();
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(master_);
        // Starts a new session with the terminal as its controlling one and puts it on descriptors
        // 0, 1 and 2, so that Ctrl-C and size changes reach the program as signals.
        if (login_tty(slave) != 0) _exit(126);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        // The program's own directory first, as an installed program's is: where the system
        // cannot name the running executable, the search alone finds it.
        const std::string::size_type slash = binary.rfind('/');
        // "/opt/x/prog" gives "/opt/x:/usr/bin:/bin", and "/prog" gives "/:/usr/bin:/bin"; a
        // binary without a slash adds nothing.
        const std::string path = (slash == std::string::npos ? std::string() : binary.substr(0, slash == 0 ? 1 : slash) + ":") + "/usr/bin:/bin";
        setenv("PATH", path.c_str(), 1);
        for (const char* v : {"LC_ALL", "LC_CTYPE", "LINES", "COLUMNS", "TERMINFO", "TERMINFO_DIRS", "ESCDELAY"}) unsetenv(v);
        // Applied last, so a test's own entry overrides the settings above. putenv keeps the
        // pointer instead of copying, which holds here because the strings live on in the child
        // until exec.
        for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
        // Only the terminal open, as a shell starts it: descriptors the test runner leaves open
        // would count against a descriptor limit.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        // An ignored signal stays ignored across exec, whereas a handler would be reset.
        for (int sig : options.ignored_signals) signal(sig, SIG_IGN);
        for (auto [resource, value] : options.limits) {
            rlimit limit{value, value};
            if (setrlimit(resource, &limit) != 0) _exit(125);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    // pump() reads until nothing is left and send() writes until the terminal is full; both rely
    // on the call returning with EAGAIN instead of blocking.
    fcntl(master_, F_SETFL, O_NONBLOCK);
}

// A child already reaped is left alone, as its pid may by then belong to another process.
PtyProgram::~PtyProgram() {
    if (!exited_ && pid > 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

// Waits at most `timeout_ms` for the first output, then takes all that is there without waiting
// again. on_output sees each piece after it has joined the buffer.
void PtyProgram::pump(int timeout_ms) {
    if (closed_) return;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return;
    char buf[65536];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, static_cast<std::size_t>(n));
            if (on_output) on_output(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        closed_ = true;  // EIO: the program's side is shut
        return;
    }
}

std::optional<PtyProgram::Clock::time_point> PtyProgram::send_until(const std::string& input,
                                                                    const std::function<bool()>& done,
                                                                    int guard_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(guard_ms);
    std::size_t sent = 0;
    for (;;) {
        // Checked before closed_, so a program that writes the awaited text and exits at once
        // still counts. `done` is not asked until all input has gone in.
        if (sent == input.size() && done()) return Clock::now();
        if (closed_) return std::nullopt;
        const int left = ms_until(deadline);
        if (left <= 0) return std::nullopt;
        // Reading and writing in one wait: a program that stops reading while its output is
        // not taken would otherwise hang both sides.
        pollfd fd{master_, static_cast<short>(POLLIN | (sent < input.size() ? POLLOUT : 0)), 0};
        if (poll(&fd, 1, left) < 0 && errno != EINTR) return std::nullopt;
        if (fd.revents & (POLLIN | POLLHUP | POLLERR)) pump(0);
        if ((fd.revents & POLLOUT) && sent < input.size()) {
            ssize_t n = write(master_, input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
    }
}

void PtyProgram::send(const std::string& bytes) {
    // Output is read only while the input cannot go in: a test may leave the terminal unread
    // on purpose.
    const auto guard = Clock::now() + std::chrono::seconds(5);
    std::size_t done = 0;
    while (done < bytes.size() && master_ >= 0 && ms_until(guard) > 0) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            pump(10);
    }
}

// A match does not use the text up: waiting for the same text again succeeds at once until
// take_output() moves past it.
bool PtyProgram::wait_for(const std::string& text, int guard_ms) {
    // An empty text waits for any new output at all.
    auto came = [&] {
        return text.empty() ? output_.size() > taken_ : output_.find(text, taken_) != std::string::npos;
    };
    return send_until("", came, guard_ms).has_value();
}

// Each new output restarts the quiet period: with quiet_ms 50 and a last output after 30 ms, it
// returns after about 80 ms. guard_ms bounds the whole wait for a program that never falls silent.
void PtyProgram::wait_quiet(int quiet_ms, int guard_ms) {
    const auto guard = Clock::now() + std::chrono::milliseconds(guard_ms);
    auto quiet_from = Clock::now();
    std::size_t seen = output_.size();
    while (!closed_ && ms_until(quiet_from + std::chrono::milliseconds(quiet_ms)) > 0 && ms_until(guard) > 0) {
        pump(10);
        if (output_.size() != seen) {
            seen = output_.size();
            quiet_from = Clock::now();
        }
    }
}

std::string PtyProgram::take_output() {
    pump(0);
    std::string s = output_.substr(taken_);
    taken_ = output_.size();
    return s;
}

// Output is read while waiting because a program blocked on a full terminal could not reach its
// exit; with read_output false it is left unread. The last pump collects what was written just
// before the end.
bool PtyProgram::wait_exit(int guard_ms, bool read_output) {
    const auto guard = Clock::now() + std::chrono::milliseconds(guard_ms);
    while (!exited_) {
        pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid) {
            exited_ = true;
            break;
        }
        if (ms_until(guard) <= 0) return false;
        if (read_output && !closed_)
            pump(10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (read_output) pump(0);
    return true;
}

// True only if the program is now stopped. If it ended first, this wait has reaped it, so its
// status is kept here; no later wait could fetch it.
bool PtyProgram::stop() {
    ::kill(pid, SIGSTOP);
    int st = 0;
    if (wait4(pid, &st, WUNTRACED, &usage) != pid) return false;
    if (WIFSTOPPED(st)) return true;
    exited_ = true;
    status = st;
    return false;
}

// The kernel sends SIGWINCH to the terminal's foreground process group when the size really
// changes.
void PtyProgram::resize(unsigned short rows, unsigned short cols) {
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    ioctl(master_, TIOCSWINSZ, &ws);
}

// Closing the master side hangs up the terminal for the program. The -1 keeps the destructor from
// closing the number again, and closed_ keeps pump() off it.
void PtyProgram::close_terminal() {
    close(master_);
    master_ = -1;
    closed_ = true;
}

// Must be asked before the program ends: an exited process has no VmHWM line, which gives -1. The
// 6 skips "VmHWM:", and strtol passes over the blanks before the number.
long PtyProgram::peak_resident_kib() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

termios PtyProgram::modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// _exit skips exit handlers and the flushing of stdio buffers copied from the parent, which would
// otherwise be written twice. Death by a signal gives 128 plus its number, so SIGKILL (9) gives
// 137; -1 means the fork or the wait failed.
int exit_code_in_child(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace support
