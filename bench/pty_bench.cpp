// quorvel_bench: runs the real program on an 80x25 pseudo-terminal (xterm-256color, UTF-8)
// beside a bare ncurses program and prints the figures side by side: start-up, output bytes
// per key, a burst of queued keys, instructions per key (callgrind over the headless
// presenter) and peak resident memory. Figures only: nothing here passes or fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bare_screen.h"
#include "emulator.h"
#include "model.h"
#include "support/escape.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using Clock = support::PtyProgram::Clock;

// Milliseconds with their fraction kept, from a to b; a b earlier than a gives a negative figure.
double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One program on its own pseudo-terminal, its output followed by the emulator.
struct Session {
    // The output callback captures this, so a Session has to stay where it was built: a copied or
    // moved one would still feed the terminal of the old object.
    Session(const std::string& path, const std::string& dir) : program(path, dir) {
        program.on_output = [this](const char* data, std::size_t size) { terminal.feed(data, size); };
    }
    // Sends the key that ends the program and waits for it to go.
    void finish(const std::string& key) {
        // The key is sent as it stands, so the caller must pass the one that ends this program at
        // its present screen: "q" for the bare program, Escape for quorvel.
        program.send(key);
        program.wait_exit(6000);
    }
    // Writes `input` and returns the moment the terminal first showed `want` after it.
    std::optional<Clock::time_point> until_shown(const std::string& input, const support::Grid& want, int guard_ms) {
        // The condition looks at the terminal by reference, so it sees what on_output has fed by
        // the time it is asked. With an empty input nothing is typed and the call waits for output
        // already on its way. Callers take an empty result to mean that the screen did not show.
        return program.send_until(
            input, [&] { return bench::shows(terminal, want); }, guard_ms);
    }

    // Declared before program, so it is built first and destroyed last; the callback set on
    // program writes into it.
    bench::TerminalEmulator terminal{25, 80};
    support::PtyProgram program;
};

// The bare program's screen as the terminal should show it, the cursor hidden.
support::Grid bare_screen() {
    namespace b = bench::bare;
    // Unlike most of this code, the grid takes columns before rows.
    support::Grid g(b::cols, b::rows);
    for (int r = 0; r < b::rows; ++r)
        for (int c = 0; c < b::cols; ++c) {
            // Grid cells count from 1, column first, while the bare program's glyphs count from 0,
            // row first: glyph(0, 0) belongs in at(1, 1).
            support::Cell& cell = g.at(c + 1, r + 1);
            cell.ch = support::utf8(b::glyph(r, c));
            cell.fg = b::fg(r);
            cell.bg = b::bg(r);
        }
    // The comparison with the terminal includes the cursor's visibility, so it has to be set here
    // as well as the cells.
    g.cursor_visible = false;
    return g;
}

void report_unknown(const char* who, const bench::TerminalEmulator& vt) {
    if (vt.unknown_count() == 0) return;
    std::fprintf(stderr, "note: %zu sequences from %s the emulator does not know, e.g.:", vt.unknown_count(), who);
    for (const auto& u : vt.unknown()) std::fprintf(stderr, " [%s]", u.c_str());
    std::fputc('\n', stderr);
}

// Start-ups of one program until its first screen shows in full: how long each took, the
// memory then, and the bytes written in the first.
struct StartUps {
    // who is kept as a bare pointer, so the text must outlive this object; main passes string
    // literals.
    explicit StartUps(const char* who) : who(who) {}

    const char* who;
    // Both grow only in runs whose first screen completed, so they can hold fewer entries than
    // there were runs, or none at all. Check for empty before taking a minimum or a maximum.
    std::vector<double> ms, kib;
    // Zero also means that no run has completed yet; run_once uses that to keep the first figure.
    std::size_t bytes = 0;
    // Set by the first run that does not complete, so that twenty-one failing runs print one
    // message and not twenty-one.
    bool failed = false;

    void run_once(const std::string& path, const std::string& dir, const support::Grid& first_screen,
                  const std::string& quit_key) {
        Session c(path, dir);
        auto t = c.until_shown("", first_screen, 5000);
        if (t) {
            // Timed from the moment the program records as its start, so building the expected
            // screen or the Session's own set-up afterwards is not mixed in.
            ms.push_back(ms_between(c.program.started, *t));
            // Read before wait_quiet, so that bytes arriving while the output settles are not
            // added to the figure for the complete screen.
            if (bytes == 0) bytes = c.program.bytes_read();
            // Lets the program finish its start-up work before its peak memory is read; the read
            // itself must come before finish, while the process still exists.
            c.program.wait_quiet(30);
            kib.push_back(static_cast<double>(c.program.peak_resident_kib()));
        } else if (!failed) {
            failed = true;
            std::fprintf(stderr, "the first screen of %s did not complete: first difference at %s\n", who,
                         bench::first_difference(c.terminal.grid(), first_screen).c_str());
            report_unknown(who, c.terminal);
        }
        // Reached whether or not the screen showed, so that one run's program is told to quit
        // before the next run starts.
        c.finish(quit_key);
    }
};

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 3, 10 gives (2 + 3)
// / 2 = 2.5. An empty list gives 0, which callers must tell from a real figure by checking the
// list.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The format must use exactly one double. Text beyond 63 characters is cut off by snprintf, not
// written past the buffer.
std::string fmt(const char* f, double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, x);
    return buf;
}

// The divisor may be 0, for example when nothing was written or measured; a dash then stands in
// the table in place of infinity. With 3 and 2 the result is 1.50×.
std::string ratio(double a, double b) { return b > 0 ? fmt("%.2f×", a / b) : "–"; }

// The first three paths have no defaults and main insists on them. Counts given on the command
// line are raised to at least 1, which the loops and the division by ir_keys rely on.
struct Options {
    std::string quorvel, bare, headless, valgrind = "valgrind";
    int runs = 21;
    int singles = 20;
    int burst = 10000;
    // Callgrind runs twice, with this many keys and with twice as many, so the cost of raising it
    // is three times the increase.
    int ir_keys = 1000;
    bool dump = false;
};

// Instructions of a headless run with n keys, and the lower cut-off it ended with.
std::optional<std::pair<unsigned long long, std::string>> callgrind(const Options& o, const std::string& dir,
                                                                    int n) {
    // The key count is part of both file names, so the second run does not overwrite the first
    // one's profile or log.
    std::string cg = dir + "/callgrind." + std::to_string(n);
    std::string log = dir + "/valgrind." + std::to_string(n) + ".log";
    std::filesystem::remove(dir + "/quorvel.rem");
    support::ProcessOptions options;
    options.cwd = dir;
    options.env = support::environment_without({});
    // Programs run many times slower under callgrind, hence a limit far above the other waits
    // here.
    options.timeout = std::chrono::minutes(10);
    support::ProcessResult run = support::run_process(
        {o.valgrind, "--tool=callgrind", "--callgrind-out-file=" + cg, "--log-file=" + log, o.headless, std::to_string(n)},
        options);
    if (run.exit_code() != 0) return std::nullopt;
    std::ifstream in(cg);
    std::string line;
    // Stays 0 if neither kind of total is found, which is reported as a failure below. If several
    // lines match, the last one counts. strtoull stops after the first number, so "summary: 1200
    // 35" gives 1200.
    unsigned long long ir = 0;
    while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            ir = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    // The first line of standard output is the value the headless run ended with; main compares it
    // with the key count. If there is no line end, the whole output is taken.
    const std::string fu = run.out.substr(0, run.out.find('\n'));
    if (ir == 0) return std::nullopt;
    return std::make_pair(ir, fu);
}

// Cells are finished text, so each caller chooses its own units and leaves a cell empty where a
// column does not apply.
struct Row {
    std::string what, quorvel, reference, ratio, goal, met;
};

// Writes a Markdown table. Cells go out unescaped, so a vertical bar in one would split it into
// two columns.
void print_table(const std::vector<Row>& rows) {
    std::printf("| measure | quorvel | reference | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& r : rows)
        std::printf("| %s | %s | %s | %s | %s | %s |\n", r.what.c_str(), r.quorvel.c_str(), r.reference.c_str(),
                    r.ratio.c_str(), r.goal.c_str(), r.met.c_str());
}

const char* yes_no(bool b) { return b ? "yes" : "**no**"; }

// Returns the exit status 2 so that main can show the text and leave in one statement.
int usage() {
    std::fputs(
        "usage: quorvel_bench --quorvel PATH --bare PATH --headless PATH [--valgrind PATH]\n"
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
        // This is the one option without a value, so it is handled before the check that another
        // argument follows.
        if (a == "--dump") {
            o.dump = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        // atoi gives 0 for text that is not a number, and max turns that into 1: "--runs abc"
        // means one run.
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
    // Must happen before the change to the scratch directory below, or relative paths would be
    // looked up there. The valgrind name is left alone, so a plain command name stays one.
    for (std::string* p : {&o.quorvel, &o.bare, &o.headless}) *p = std::filesystem::absolute(*p).string();

    // The settings file lands beside an empty "quorvel" in a scratch directory, and is removed
    // before every run so each starts from the defaults.
    const support::TempDir scratch("quorvel-bench");
    const std::string dir = scratch.path().string();
    support::touch(scratch / "quorvel");
    // The model runs inside this process, so the process itself has to be in the scratch
    // directory, not just the programs it starts.
    support::ScopedPlace place;
    place.go(dir);
    const std::string rem = dir + "/quorvel.rem";

    // What the screens must look like: the program itself on a scripted presenter.
    std::vector<int> keys{' '};
    // An Up key reaches the program as two codes, 0 and then 72, as PC keyboards report extended
    // keys. With the defaults that makes 1 + 2 × 10020 = 20041 codes, the Space included.
    for (int i = 0; i < o.singles + o.burst; ++i) {
        keys.push_back(0);
        keys.push_back(72);
    }
    // Read 0 sees the start screen and read 1 the main screen, after Space. As each Up takes two
    // reads, the screen after k of them stands at read 1 + 2k: read 3 after the first, 41 after
    // the twentieth, and 20041 after the default burst.
    std::vector<std::size_t> reads{0, 1};
    for (int k = 1; k <= o.singles; ++k) reads.push_back(1 + 2 * static_cast<std::size_t>(k));
    reads.push_back(1 + 2 * static_cast<std::size_t>(o.singles + o.burst));
    std::filesystem::remove(rem);
    const std::vector<console::Screen> model = bench::program_screens(keys, reads);
    // The model run may have left its own settings file, which would otherwise change the first
    // measured start.
    std::filesystem::remove(rem);
    std::vector<support::Grid> views;
    for (const console::Screen& s : model) views.push_back(bench::terminal_view(s));
    // The order is that of reads: start, main, one per single Up, then the burst. With 20 singles
    // there are 23 views, and after_ups(20) is views[21]. The references point into the vector, so
    // nothing may be added to it from here on.
    const support::Grid& start_screen = views[0];
    const support::Grid& main_screen = views[1];
    auto after_ups = [&](int k) -> const support::Grid& { return views[1 + static_cast<std::size_t>(k)]; };
    const support::Grid& after_burst = views.back();
    const support::Grid bare = bare_screen();

    std::vector<Row> table;

    // 1. Start-up, taken in turns with the bare program, and the memory at the shown screen.
    StartUps prog{"quorvel"}, bare_prog{"the bare program"};
    for (int i = 0; i < o.runs; ++i) {
        bare_prog.run_once(o.bare, dir, bare, "q");
        std::filesystem::remove(rem);
        prog.run_once(o.quorvel, dir, start_screen, "\x1b");
    }
    const std::vector<double>& t_prog = prog.ms;
    const std::vector<double>& t_bare = bare_prog.ms;
    const std::vector<double>& m_prog = prog.kib;
    const std::vector<double>& m_bare = bare_prog.kib;
    {
        double p = median(t_prog), b = median(t_bare);
        // Both programs need at least one completed run: a median of 0 would make a meaningless
        // ratio, and spread below dereferences the minimum and maximum, which an empty list does
        // not have.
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
            table.push_back({"bytes written up to the complete start screen", std::to_string(prog.bytes),
                             std::to_string(bare_prog.bytes),
                             ratio(static_cast<double>(prog.bytes), static_cast<double>(bare_prog.bytes)), "figure", ""});
    }

    // 2 and 3. One session: single Up keys, each waited for, then a burst of queued ones.
    std::size_t one_bytes = 0, one_least = 0, one_least_cup = 0, one_cells = 0;
    std::size_t worst_bytes = 0, worst_least = 1, worst_least_cup = 1;
    double worst_ratio = 0;
    int singles_done = 0;
    std::optional<double> burst_ms;
    std::size_t burst_bytes = 0;
    // Negative until read from the session; the memory row is left out unless the value is above
    // 0.
    long peak_session = -1;
    std::string up_name;
    std::string key_problem;
    {
        std::filesystem::remove(rem);
        Session c(o.quorvel, dir);
        bool ready = c.until_shown("", start_screen, 5000).has_value();
        // Output that is still arriving would otherwise be counted against the next key.
        c.program.wait_quiet();
        if (ready) {
            ready = c.until_shown(" ", main_screen, 5000).has_value();
            if (!ready)
                key_problem = "the main screen did not show after Space: " +
                              bench::first_difference(c.terminal.grid(), main_screen);
            c.program.wait_quiet();
        } else {
            key_problem = "the start screen did not show";
        }
        // Up as the terminal would send it in the mode the program left its keypad in.
        const std::string up = c.terminal.up_key();
        // Spells the key for messages and the table, with a space between the bytes: the three
        // bytes ESC, O and A become "ESC O A".
        for (char ch : up) {
            if (!up_name.empty()) up_name += ' ';
            if (ch == '\x1b')
                up_name += "ESC";
            else
                up_name += ch;
        }
        for (int k = 1; ready && k <= o.singles; ++k) {
            // Copies are needed here, because the terminal's grid and pen change as soon as the
            // key's output is fed.
            const support::Grid before = c.terminal.grid();
            const support::Attributes pen = c.terminal.pen();
            const std::size_t b0 = c.program.bytes_read();
            // Empties the collected output so that the dump below shows this key's bytes alone.
            c.program.take_output();
            const support::Grid& want = after_ups(k);
            if (!c.until_shown(up, want, 2000)) {
                // Waits for late output first, so that the byte count and the first difference
                // describe the screen as it came to rest.
                c.program.wait_quiet();
                key_problem = "Up (" + up_name + ") number " + std::to_string(k) + " did not show its values within 2 s (" +
                              std::to_string(c.program.bytes_read() - b0) +
                              " bytes came; does the key decoder know the key?): first difference at " +
                              bench::first_difference(c.terminal.grid(), want);
                // Also keeps the burst from running, since its expected screen counts on all the
                // single keys having worked. Keys measured so far stay in singles_done and are
                // still reported.
                ready = false;
                break;
            }
            // The cells can be right before the program has finished writing, for example while a
            // cursor move is still to come; those bytes belong to this key too.
            c.program.wait_quiet();
            if (o.dump && k == 1)
                std::fprintf(stderr, "the first Up wrote: %s\n", support::escaped(c.program.take_output()).c_str());
            const support::Grid after = c.terminal.grid();
            std::size_t bytes = c.program.bytes_read() - b0;
            // The least is worked out from the screens the terminal really held before and after,
            // starting from the pen it had then, so it does not charge for colours already set.
            std::size_t least = bench::least_bytes(before, pen, after, true);
            std::size_t least_cup = bench::least_bytes(before, pen, after, false);
            if (k == 1) {
                one_bytes = bytes;
                one_least = least;
                one_least_cup = least_cup;
                one_cells = bench::changed_cells(before, after);
            }
            // A key that needs no change at all has a least of 0; its ratio is put at 0 to avoid
            // the division, so it is never picked as the worst.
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
            // The keys go out as one string, so they queue up at the program; with a three-byte
            // key the default burst is 30000 bytes.
            for (int i = 0; i < o.burst; ++i) input += up;
            std::size_t b0 = c.program.bytes_read();
            // Taken before anything is written, so the time includes sending the input.
            auto t0 = Clock::now();
            auto t = c.until_shown(input, after_burst, 20000);
            // A longer silence than after a single key, so that trailing redraws count as burst
            // bytes. The time is not affected, as it ends when the screen first matched.
            c.program.wait_quiet(200);
            burst_bytes = c.program.bytes_read() - b0;
            if (t)
                burst_ms = ms_between(t0, *t);
            else
                key_problem = "the burst did not end on the right values: " +
                              bench::first_difference(c.terminal.grid(), after_burst);
        }
        // Has to be read before finish, which ends the process.
        peak_session = c.program.peak_resident_kib();
        report_unknown("quorvel", c.terminal);
        c.finish("\x1b");
    }
    if (singles_done > 0) {
        // Against the least with the cheapest cursor moves; the least with a cursor position
        // sequence per run of changed cells follows it.
        auto key_row = [&](const std::string& what, std::size_t bytes, std::size_t least, std::size_t least_cup) {
            // Both limits must hold. With 50 bytes against a least of 30, or 40 with a position
            // per run, 50 is above 45 but not above 60, so the cell reads "no; yes per run". With
            // a least of 300 the cap of 400 decides, not 450.
            double b = static_cast<double>(bytes);
            bool ok = b <= 1.5 * static_cast<double>(least) && bytes <= 400;
            bool ok_cup = b <= 1.5 * static_cast<double>(least_cup) && bytes <= 400;
            table.push_back({what, std::to_string(bytes),
                             "least " + std::to_string(least) + "; " + std::to_string(least_cup) +
                                 " with a cursor position per run",
                             ratio(b, static_cast<double>(least)) + "; " + ratio(b, static_cast<double>(least_cup)),
                             "≤ 1.50× and ≤ 400", ok ? "yes" : (ok_cup ? "**no**; yes per run" : "**no**")});
        };
        key_row("bytes written for one Up (" + up_name + ") on the main screen, " + std::to_string(one_cells) +
                    " cells change",
                one_bytes, one_least, one_least_cup);
        key_row("the worst of " + std::to_string(singles_done) + " single Up keys", worst_bytes, worst_least,
                worst_least_cup);
    } else {
        table.push_back({"bytes written for one Up on the main screen", "n/a", "", "", "≤ 1.50× and ≤ 400", "–"});
    }
    // A burst time exists only if the single keys all passed, so one_bytes has been filled in by
    // then.
    if (burst_ms) {
        table.push_back({std::to_string(o.burst) + " Up keys written at once: time until the final values show",
                         fmt("%.1f ms", *burst_ms), "", "", "< 500 ms", yes_no(*burst_ms < 500)});
        // The limit of 20 times one key can be met only if queued keys are taken in without a full
        // update for each: redrawing after every one of 10000 would cost thousands of times as
        // much.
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
    // Checked before subtracting, because the counts are unsigned and a smaller second one would
    // wrap round to a huge number.
    if (few && many && many->first > few->first) {
        // Start-up and exit are the same in both runs and cancel out. If 1000 keys take 50 million
        // instructions and 2000 take 80 million, a key costs 30 million / 1000 = 30000, and the
        // fixed part is 50 - 30 = 20 million.
        double per_key = static_cast<double>(many->first - few->first) / o.ir_keys;
        double fixed = static_cast<double>(few->first) - per_key * o.ir_keys;
        table.push_back({"instructions per Up key (callgrind, headless presenter, " + std::to_string(o.ir_keys) + " vs " +
                             std::to_string(2 * o.ir_keys) + " keys)",
                         fmt("%.0f", per_key), "", "", "figure", ""});
        table.push_back({"instructions for start-up and exit (headless)", fmt("%.0f", fixed), "", "", "figure", ""});
        // Each key should raise the value by one from 10000, so 1000 keys end at 11000. Another
        // result means that some keys had no effect and the figure per key is spread over too
        // many; the row is still printed, with this note.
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
        // The session is a single run, so its one peak is set against the bare program's median at
        // its first screen.
        if (peak_session > 0)
            table.push_back({"peak resident memory over the session of the keys above", std::to_string(peak_session) + " KiB",
                             fmt("%.0f KiB", b), ratio(static_cast<double>(peak_session), b), "≤ 1.20×",
                             yes_no(peak_session <= 1.2 * b)});
    }

    print_table(table);
    // Goes to standard output below the table, so that it stays with the figures when they are
    // redirected to a file.
    if (!key_problem.empty()) std::printf("\nnote: %s\n", key_problem.c_str());
    return 0;
}
