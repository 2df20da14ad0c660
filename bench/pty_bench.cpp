// quorvel_bench: runs the real program on an 80x25 pseudo-terminal (xterm-256color, UTF-8)
// beside a bare ncurses program and prints the figures side by side: start-up, output bytes
// per key, a burst of queued keys, instructions per key (callgrind over the headless
// presenter) and peak resident memory. Figures only: nothing here passes or fails.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bare_screen.h"
#include "model.h"
#include "vt.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Vt;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One program on its own pseudo-terminal, its output followed by the emulator.
class Child {
public:
    Child(const std::string& path, const std::string& dir) {
        int slave = -1;
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        started = Clock::now();
        pid_ = fork();
        if (pid_ < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (pid_ == 0) {
            close(master_);
            login_tty(slave);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            for (const char* v : {"LC_ALL", "LC_CTYPE", "LINES", "COLUMNS", "TERMINFO", "ESCDELAY"})
                unsetenv(v);
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Writes `input` while reading the output, and returns the moment `done` first held after
    // the last input byte went out; nothing if it did not within the time.
    std::optional<Clock::time_point> run(const std::string& input, const std::function<bool()>& done,
                                         int timeout_ms) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        std::size_t sent = 0;
        for (;;) {
            if (sent == input.size() && done()) return Clock::now();
            if (eof_) return std::nullopt;
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - Clock::now())
                                            .count());
            if (left <= 0) return std::nullopt;
            pollfd fd{master_, static_cast<short>(POLLIN | (sent < input.size() ? POLLOUT : 0)), 0};
            if (poll(&fd, 1, left) < 0 && errno != EINTR) return std::nullopt;
            if (fd.revents & (POLLIN | POLLHUP | POLLERR)) read_output();
            if ((fd.revents & POLLOUT) && sent < input.size()) {
                ssize_t n = write(master_, input.data() + sent, input.size() - sent);
                if (n > 0) sent += static_cast<std::size_t>(n);
            }
        }
    }

    // Reads until the program has been silent for `quiet_ms`.
    void settle(int quiet_ms = 100) {
        while (!eof_) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, quiet_ms) <= 0) return;
            read_output();
        }
    }

    // The peak resident set of the program so far, in KiB. Read from /proc rather than
    // getrusage: a forked child's maxrss starts from the parent's.
    long peak_kib() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
        return -1;
    }

    // Sends the key that ends the program and waits for it to go.
    void finish(const std::string& key) {
        run(key, [] { return false; }, 3000);
        while (!eof_) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 3000) <= 0) break;
            read_output();
        }
        if (pid_ > 0) {
            auto deadline = Clock::now() + std::chrono::seconds(3);
            while (waitpid(pid_, nullptr, WNOHANG) == 0) {
                if (Clock::now() > deadline) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                    break;
                }
                usleep(1000);
            }
            pid_ = -1;
        }
    }

    Vt vt{25, 80};
    std::size_t bytes = 0;
    Clock::time_point started;
    bool keep_output = false;
    std::string output;

private:
    void read_output() {
        char buf[65536];
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                vt.feed(buf, static_cast<std::size_t>(n));
                bytes += static_cast<std::size_t>(n);
                if (keep_output) output.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            eof_ = true;  // EIO: the program closed the terminal
            return;
        }
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool eof_ = false;
};

bool bare_complete(const Vt& vt) {
    namespace b = bench::bare;
    if (vt.cursor_visible()) return false;
    for (int r = 0; r < b::rows; ++r)
        for (int c = 0; c < b::cols; ++c) {
            bench::VtCell want;
            want.ch = b::glyph(r, c);
            want.fg = b::fg(r);
            want.bg = b::bg(r);
            if (!bench::looks_same(vt.at(r, c), want)) return false;
        }
    return true;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string fmt(const char* f, double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, x);
    return buf;
}

std::string ratio(double a, double b) { return b > 0 ? fmt("%.2f×", a / b) : "–"; }

void report_unknown(const char* who, const Vt& vt) {
    if (vt.unknown_count() == 0) return;
    std::fprintf(stderr, "note: %zu sequences from %s the emulator does not know, e.g.:", vt.unknown_count(), who);
    for (const auto& u : vt.unknown()) std::fprintf(stderr, " [%s]", u.c_str());
    std::fputc('\n', stderr);
}

// The bytes with escapes and controls spelled out, for reading.
std::string visible(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch == 27)
            out += "\\E";
        else if (ch < 0x20 || ch == 0x7F) {
            out += '^';
            out += static_cast<char>(ch ^ 0x40);
        } else
            out += static_cast<char>(ch);
    }
    return out;
}

struct Options {
    std::string quorvel, bare, headless, valgrind = "valgrind";
    int runs = 21;
    int singles = 20;
    int burst = 10000;
    int ir_keys = 1000;
    bool dump = false;
};

// Runs a command with its output to a file, in `dir`; the exit status.
int run_command(const std::vector<std::string>& argv, const std::string& dir, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Instructions of a headless run with n keys, and the lower cut-off it ended with.
std::optional<std::pair<unsigned long long, std::string>> callgrind(const Options& o, const std::string& dir,
                                                                    int n) {
    std::string cg = dir + "/callgrind." + std::to_string(n);
    std::string log = dir + "/valgrind." + std::to_string(n) + ".log";
    std::filesystem::remove(dir + "/quorvel.rem");
    int rc = run_command({o.valgrind, "--tool=callgrind", "--callgrind-out-file=" + cg, "--log-file=" + log,
                          o.headless, std::to_string(n)},
                         dir, dir + "/headless." + std::to_string(n) + ".out");
    if (rc != 0) return std::nullopt;
    std::ifstream in(cg);
    std::string line;
    unsigned long long ir = 0;
    while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            ir = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    std::ifstream res(dir + "/headless." + std::to_string(n) + ".out");
    std::string fu;
    std::getline(res, fu);
    if (ir == 0) return std::nullopt;
    return std::make_pair(ir, fu);
}

struct Row {
    std::string what, quorvel, reference, ratio, goal, met;
};

void print_table(const std::vector<Row>& rows) {
    std::printf("| measure | quorvel | reference | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& r : rows)
        std::printf("| %s | %s | %s | %s | %s | %s |\n", r.what.c_str(), r.quorvel.c_str(), r.reference.c_str(),
                    r.ratio.c_str(), r.goal.c_str(), r.met.c_str());
}

const char* yes_no(bool b) { return b ? "yes" : "**no**"; }

int usage() {
    std::fputs("usage: quorvel_bench --quorvel PATH --bare PATH --headless PATH [--valgrind PATH]\n"
               "                     [--runs N] [--singles N] [--burst N] [--ir-keys N] [--dump]\n"
               "  --dump  also show the bytes the first Up key wrote\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dump") {
            o.dump = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--quorvel") o.quorvel = v;
        else if (a == "--bare") o.bare = v;
        else if (a == "--headless") o.headless = v;
        else if (a == "--valgrind") o.valgrind = v;
        else if (a == "--runs") o.runs = std::max(1, std::atoi(v.c_str()));
        else if (a == "--singles") o.singles = std::max(1, std::atoi(v.c_str()));
        else if (a == "--burst") o.burst = std::max(1, std::atoi(v.c_str()));
        else if (a == "--ir-keys") o.ir_keys = std::max(1, std::atoi(v.c_str()));
        else return usage();
    }
    if (o.quorvel.empty() || o.bare.empty() || o.headless.empty()) return usage();
    for (std::string* p : {&o.quorvel, &o.bare, &o.headless}) *p = std::filesystem::absolute(*p).string();

    // The settings file lands beside an empty "quorvel" in a scratch directory, and is removed
    // before every run so each starts from the defaults.
    char tmpl[] = "/tmp/quorvel-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    std::ofstream(dir + "/quorvel").put('\n');
    std::filesystem::current_path(dir);
    const std::string rem = dir + "/quorvel.rem";

    // What the screens must look like: the program itself on a scripted presenter.
    std::vector<int> keys{' '};
    for (int i = 0; i < o.singles + o.burst; ++i) {
        keys.push_back(0);
        keys.push_back(72);
    }
    std::vector<std::size_t> reads{0, 1};
    for (int k = 1; k <= o.singles; ++k) reads.push_back(1 + 2 * static_cast<std::size_t>(k));
    reads.push_back(1 + 2 * static_cast<std::size_t>(o.singles + o.burst));
    std::filesystem::remove(rem);
    const std::vector<console::Screen> model = bench::program_screens(keys, reads);
    std::filesystem::remove(rem);
    const console::Screen& start_screen = model[0];
    const console::Screen& main_screen = model[1];
    auto after_ups = [&](int k) -> const console::Screen& { return model[1 + static_cast<std::size_t>(k)]; };
    const console::Screen& after_burst = model.back();

    std::vector<Row> table;

    // 1. Start-up, taken in turns with the bare program, and the memory at the shown screen.
    std::vector<double> t_prog, t_bare, m_prog, m_bare;
    std::size_t bytes_prog = 0, bytes_bare = 0;  // the start screen's, from the first run
    bool prog_failed = false, bare_failed = false;
    for (int i = 0; i < o.runs; ++i) {
        {
            Child c(o.bare, dir);
            auto t = c.run("", [&] { return bare_complete(c.vt); }, 5000);
            if (t) {
                t_bare.push_back(ms_between(c.started, *t));
                if (bytes_bare == 0) bytes_bare = c.bytes;
                c.settle(30);
                m_bare.push_back(static_cast<double>(c.peak_kib()));
            } else if (!bare_failed) {
                bare_failed = true;
                std::fprintf(stderr, "the bare program's screen did not complete\n");
                report_unknown("the bare program", c.vt);
            }
            c.finish("q");
        }
        {
            std::filesystem::remove(rem);
            Child c(o.quorvel, dir);
            auto t = c.run("", [&] { return bench::shows(c.vt, start_screen); }, 5000);
            if (t) {
                t_prog.push_back(ms_between(c.started, *t));
                if (bytes_prog == 0) bytes_prog = c.bytes;
                c.settle(30);
                m_prog.push_back(static_cast<double>(c.peak_kib()));
            } else if (!prog_failed) {
                prog_failed = true;
                std::fprintf(stderr, "the start screen did not complete: first difference at %s\n",
                             bench::first_difference(c.vt, start_screen).c_str());
                report_unknown("quorvel", c.vt);
            }
            c.finish("\x1b");
        }
    }
    {
        double p = median(t_prog), b = median(t_bare);
        bool ok = !t_prog.empty() && !t_bare.empty();
        auto spread = [](const std::vector<double>& v) {
            return fmt("%.2f", *std::min_element(v.begin(), v.end())) + "–" +
                   fmt("%.2f", *std::max_element(v.begin(), v.end()));
        };
        table.push_back({"start-up to the complete start screen, median of " + std::to_string(o.runs) + " (min–max)",
                         ok ? fmt("%.2f ms", p) + " (" + spread(t_prog) + ")" : "n/a",
                         ok ? fmt("%.2f ms", b) + " (" + spread(t_bare) + ")" : "n/a",
                         ok ? ratio(p, b) : "–", "≤ 1.50×", ok ? yes_no(p <= 1.5 * b) : "–"});
        if (ok)
            table.push_back({"bytes written up to the complete start screen", std::to_string(bytes_prog),
                             std::to_string(bytes_bare),
                             ratio(static_cast<double>(bytes_prog), static_cast<double>(bytes_bare)), "figure", ""});
    }

    // 2 and 3. One session: single Up keys, each waited for, then a burst of queued ones.
    std::size_t one_bytes = 0, one_least = 0, one_least_cup = 0, one_cells = 0;
    std::size_t worst_bytes = 0, worst_least = 1, worst_least_cup = 1;
    double worst_ratio = 0;
    int singles_done = 0;
    std::optional<double> burst_ms;
    std::size_t burst_bytes = 0;
    long peak_session = -1;
    std::string up_name;
    std::string key_problem;
    {
        std::filesystem::remove(rem);
        Child c(o.quorvel, dir);
        bool ready = c.run("", [&] { return bench::shows(c.vt, start_screen); }, 5000).has_value();
        c.settle();
        if (ready) {
            ready = c.run(" ", [&] { return bench::shows(c.vt, main_screen); }, 5000).has_value();
            if (!ready)
                key_problem = "the main screen did not show after Space: " +
                              bench::first_difference(c.vt, main_screen);
            c.settle();
        } else {
            key_problem = "the start screen did not show";
        }
        // Up as the terminal would send it in the mode the program left its keypad in.
        const std::string up = c.vt.up_key();
        for (char ch : up) {
            if (!up_name.empty()) up_name += ' ';
            if (ch == '\x1b')
                up_name += "ESC";
            else
                up_name += ch;
        }
        for (int k = 1; ready && k <= o.singles; ++k) {
            bench::Grid before = bench::snapshot(c.vt);
            std::size_t b0 = c.bytes;
            c.keep_output = o.dump && k == 1;
            c.output.clear();
            const console::Screen& want = after_ups(k);
            if (!c.run(up, [&] { return bench::shows(c.vt, want); }, 2000)) {
                c.settle();
                key_problem = "Up (" + up_name + ") number " + std::to_string(k) +
                              " did not show its values within 2 s (" + std::to_string(c.bytes - b0) +
                              " bytes came; does the key decoder know the key?): first difference at " +
                              bench::first_difference(c.vt, want);
                ready = false;
                break;
            }
            c.settle();
            if (c.keep_output) std::fprintf(stderr, "the first Up wrote: %s\n", visible(c.output).c_str());
            c.keep_output = false;
            bench::Grid after = bench::snapshot(c.vt);
            std::size_t bytes = c.bytes - b0;
            std::size_t least = bench::least_bytes(before, after, true);
            std::size_t least_cup = bench::least_bytes(before, after, false);
            if (k == 1) {
                one_bytes = bytes;
                one_least = least;
                one_least_cup = least_cup;
                one_cells = bench::changed_cells(before, after);
            }
            double r = least ? static_cast<double>(bytes) / static_cast<double>(least) : 0;
            if (r > worst_ratio) {
                worst_ratio = r;
                worst_bytes = bytes;
                worst_least = least;
                worst_least_cup = least_cup;
            }
            singles_done = k;
        }
        if (ready) {
            std::string input;
            for (int i = 0; i < o.burst; ++i) input += up;
            std::size_t b0 = c.bytes;
            auto t0 = Clock::now();
            auto t = c.run(input, [&] { return bench::shows(c.vt, after_burst); }, 20000);
            c.settle(200);
            burst_bytes = c.bytes - b0;
            if (t)
                burst_ms = ms_between(t0, *t);
            else
                key_problem = "the burst did not end on the right values: " +
                              bench::first_difference(c.vt, after_burst);
        }
        peak_session = c.peak_kib();
        report_unknown("quorvel", c.vt);
        c.finish("\x1b");
    }
    if (singles_done > 0) {
        // Against the least with the cheapest cursor moves; the least with a cursor position
        // sequence per run of changed cells follows it.
        auto key_row = [&](const std::string& what, std::size_t bytes, std::size_t least, std::size_t least_cup) {
            double b = static_cast<double>(bytes);
            bool ok = b <= 1.5 * static_cast<double>(least) && bytes <= 400;
            bool ok_cup = b <= 1.5 * static_cast<double>(least_cup) && bytes <= 400;
            table.push_back({what, std::to_string(bytes),
                             "least " + std::to_string(least) + "; " + std::to_string(least_cup) +
                                 " with a cursor position per run",
                             ratio(b, static_cast<double>(least)) + "; " + ratio(b, static_cast<double>(least_cup)),
                             "≤ 1.50× and ≤ 400", ok ? "yes" : ok_cup ? "**no**; yes per run" : "**no**"});
        };
        key_row("bytes written for one Up (" + up_name + ") on the main screen, " + std::to_string(one_cells) +
                    " cells change",
                one_bytes, one_least, one_least_cup);
        key_row("the worst of " + std::to_string(singles_done) + " single Up keys", worst_bytes, worst_least,
                worst_least_cup);
    } else {
        table.push_back({"bytes written for one Up on the main screen", "n/a", "", "", "≤ 1.50× and ≤ 400", "–"});
    }
    if (burst_ms) {
        table.push_back({std::to_string(o.burst) + " Up keys written at once: time until the final values show",
                         fmt("%.1f ms", *burst_ms), "", "", "< 500 ms", yes_no(*burst_ms < 500)});
        table.push_back({std::to_string(o.burst) + " Up keys written at once: bytes written", std::to_string(burst_bytes),
                         "one Up: " + std::to_string(one_bytes),
                         ratio(static_cast<double>(burst_bytes), static_cast<double>(one_bytes)), "≤ 20×",
                         yes_no(burst_bytes <= 20 * one_bytes)});
    } else {
        table.push_back({std::to_string(o.burst) + " Up keys written at once", "n/a", "", "", "< 500 ms, ≤ 20× one key", "–"});
    }

    // 4. Instructions per key, and memory.
    auto few = callgrind(o, dir, o.ir_keys);
    auto many = callgrind(o, dir, 2 * o.ir_keys);
    if (few && many && many->first > few->first) {
        double per_key = static_cast<double>(many->first - few->first) / o.ir_keys;
        double fixed = static_cast<double>(few->first) - per_key * o.ir_keys;
        table.push_back({"instructions per Up key (callgrind, headless presenter, " + std::to_string(o.ir_keys) + " vs " +
                             std::to_string(2 * o.ir_keys) + " keys)",
                         fmt("%.0f", per_key), "", "", "figure", ""});
        table.push_back({"instructions for start-up and exit (headless)", fmt("%.0f", fixed), "", "", "figure", ""});
        if (few->second != std::to_string(10000 + o.ir_keys) || many->second != std::to_string(10000 + 2 * o.ir_keys))
            std::fprintf(stderr, "note: the headless runs ended at %s and %s Hz, not on every key\n",
                         few->second.c_str(), many->second.c_str());
    } else {
        table.push_back({"instructions per Up key (callgrind)", "n/a (valgrind failed)", "", "", "figure", ""});
    }
    if (!m_prog.empty() && !m_bare.empty()) {
        double p = median(m_prog), b = median(m_bare);
        table.push_back({"peak resident memory at the start screen (VmHWM, median)", fmt("%.0f KiB", p),
                         fmt("%.0f KiB", b), ratio(p, b), "≤ 1.20×", yes_no(p <= 1.2 * b)});
        if (peak_session > 0)
            table.push_back({"peak resident memory over the session of the keys above", std::to_string(peak_session) + " KiB",
                             fmt("%.0f KiB", b), ratio(static_cast<double>(peak_session), b), "≤ 1.20×",
                             yes_no(peak_session <= 1.2 * b)});
    }

    print_table(table);
    if (!key_problem.empty()) std::printf("\nnote: %s\n", key_problem.c_str());

    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
