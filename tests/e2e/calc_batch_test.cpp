// quorvel --calc -: a design on each line of standard input, each computed as --calc with the
// same three values computes it; wrong lines named on standard error by their number. And what
// every answer without the screen does when its output cannot be written.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "quorvel_e2e.h"

namespace e2e {
namespace {

using support::ProcessOptions;
using support::ProcessResult;

// Runs the program in the test's own directory and collects its output, its errors and its exit
// status.
class CalcBatch : public QuorvelTest {
protected:
    // The working directory is the test's, so files the program writes by a relative name, such as
    // quorvel.rem or band.svg, can be looked for there. TERM is removed because these answers must
    // not need a terminal.
    ProcessOptions options() const {
        ProcessOptions o;
        o.cwd = dir_.string();
        o.env = support::environment_without({"TERM"});
        return o;
    }
    std::vector<std::string> argv(const std::vector<std::string>& args) const {
        std::vector<std::string> a = {(dir_ / "quorvel").string()};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }
    // The program with `input` as its standard input, a file.
    ProcessResult calc(const std::vector<std::string>& args, const std::string& input) {
        // A file and not a pipe, so an input of many megabytes cannot block the test when the
        // program stops reading early.
        support::write_file(dir_ / "input", input);
        // Close-on-exec keeps this descriptor from reaching the program a second time besides its
        // standard input.
        const int in = open((dir_ / "input").c_str(), O_RDONLY | O_CLOEXEC);
        ProcessOptions o = options();
        o.stdin_fd = in;
        // Leaves time for the lines of a megabyte and more.
        o.timeout = std::chrono::milliseconds(30000);
        ProcessResult r = support::run_process(argv(args), o);
        close(in);
        return r;
    }
    // The text --calc FU FO R gives for one design.
    std::string single(const char* fu, const char* fo, const char* r) {
        // The program's own answer for a single design serves as the expected text, so the batch
        // tests compare the two ways of calling it and not the numbers themselves.
        ProcessResult p = support::run_process(argv({"--calc", fu, fo, r}), options());
        EXPECT_EQ(p.exit_code(), 0) << p.err;
        return p.out;
    }
};

TEST_F(CalcBatch, EachLineAsOnTheCommandLine) {
    const std::string a = single("10000", "8800", "15000"), b = single("1000", "2000", "1500"),
                      c = single("300", "3.4k", "10k");
    const std::string big = std::string(1000000, '0');
    struct Case {
        const char* what;
        std::string input;
        std::string out;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {"good lines", "10000 8800 15000\n1000 2000 1500\n300 3.4k 10k\n", a + "\n" + b + "\n" + c, "", 0},
        {"comments and empty lines", "# a bank\n\n   \n\t# indented\n10000 8800 15000\n\n", a, "", 0},
        {"tabs and runs of blanks", "  10000\t8800 \t 15000  \n1000\t\t2000\t1500\n", a + "\n" + b, "", 0},
        {"CR LF line ends", "10000 8800 15000\r\n\r\n1000 2000 1500\r\n", a + "\n" + b, "", 0},
        {"a last line without a newline", "10000 8800 15000\n1000 2000 1500", a + "\n" + b, "", 0},
        {"a last line ending in CR without LF", "1000 2000 1500\n300 3.4k 10k\r", b + "\n" + c, "", 0},
        {"nothing at all", "", "", "", 0},
        {"wrong lines between good ones",
         "10000 8800 15000\n10k 8.8k\n1000 2000 1500\n10k 8.8k 15k 1\nabc 8.8k 15k\n# fine\n"
         "10k 9 15k\n10k 8.8k 15kHz\n1e3 2k 3k\n300 3.4k 10k",
         a + "\n" + b + "\n" + c,
         "quorvel: line 2: needs exactly three values: FU FO R (found: 2)\n"
         "quorvel: line 4: needs exactly three values: FU FO R (found: 4)\n"
         "quorvel: line 5: FU \"abc\": not a number\n"
         "quorvel: line 7: FO \"9\": must lie between 10 and 500000 Hz\n"
         "quorvel: line 8: R \"15kHz\": kHz is not a resistance (allowed: Ohm, kOhm, MOhm, \u03A9, k\u03A9, M\u03A9)\n"
         "quorvel: line 9: FU \"1e3\": no exponents, please write such as 1000 or 1k\n",
         2},
        {"only wrong lines", "x y z\n", "", "quorvel: line 1: FU \"x\": not a number\n", 2},
        {"a line of a megabyte: one value of a million digits",
         "1000 2000 1500\n10000." + big + "1 8800 15000\n", b + "\n" + a, "", 0},
        {"a line of a megabyte that is no value",
         "1000 2000 1500\n" + std::string(1000000, 'x') + " 8800 15000\n300 3.4k 10k\n", b + "\n" + c,
         "quorvel: line 2: FU \"" + std::string(40, 'x') + "\u2026\": not a number\n", 2},
        {"a line longer than 16 MiB", "1000 2000 1500\n" + std::string(17 << 20, ' ') + "1 2 3\n300 3.4k 10k\n",
         b + "\n" + c, "quorvel: line 2: longer than 16 MiB, not read\n", 2},
    };
    for (const Case& k : cases) {
        // With the Monte Carlo, which one design always has: a line gives what the command
        // line gives, its builds too.
        ProcessResult r = calc({"--calc", "-", "--monte-carlo"}, k.input);
        EXPECT_TRUE(r.exited()) << k.what;
        EXPECT_EQ(r.exit_code(), k.status) << k.what;
        EXPECT_EQ(r.out, k.out) << k.what;
        EXPECT_EQ(r.err, k.err) << k.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "quorvel.rem"));
}

TEST_F(CalcBatch, ALineAcrossTwoReadsIsReadWhole) {
    // Lines of 15 bytes: some line reaches past every 64 KiB that one read takes.
    std::string input;
    for (int i = 0; i < 5000; ++i) input += "1000 2000 1500\n";
    const ProcessResult r = calc({"-c", "-", "--format", "csv"}, input);
    EXPECT_EQ(r.exit_code(), 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 5000);
    const std::size_t last_row = r.out.rfind('\n', r.out.size() - 2) + 1;
    EXPECT_EQ(r.out.substr(last_row, 5), "5000,");
}

TEST_F(CalcBatch, SeriesAndFormatHoldForEveryLine) {
    // Two lines, so the series must appear twice in the output and the E12 series not at all.
    ProcessResult r = calc({"-c", "-", "--series", "E96"}, "10000 8800 15000\n1000 2000 1500\n");
    EXPECT_EQ(r.exit_code(), 0);
    EXPECT_EQ(r.out.find("Normwerte E12"), std::string::npos);
    std::size_t first = r.out.find("   Normwerte E96:");
    ASSERT_NE(first, std::string::npos);
    // The search starts one past the first hit, so it can only find the heading of the second
    // design.
    EXPECT_NE(r.out.find("   Normwerte E96:", first + 1), std::string::npos);
    // CSV: the header once, a row for each good line, even when none is good.
    r = calc({"-c", "-", "--format", "csv"}, "10000 8800 15000\nbad\n1000 2000 1500\n");
    EXPECT_EQ(r.exit_code(), 2);
    // Three lines: the header and the two good designs. The wrong line gives no row, only the
    // status 2.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
    EXPECT_EQ(r.out.substr(0, 8), "line,fu,");
    r = calc({"-c", "-", "--format=csv"}, "");
    EXPECT_EQ(r.exit_code(), 0);
    // The header appears even for an empty input.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    r = calc({"-c", "-", "--format", "json"}, "");
    // JSON has no header, so an empty input gives an empty output.
    EXPECT_EQ(r.out, "");
}

TEST_F(CalcBatch, WrongOptionsOfCalc) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        // An empty series is no series, and a later one hides no earlier wrong one.
        {{"-c", "10k", "8.8k", "15k", "--series", ""}, "quorvel: --series \"\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--series="}, "quorvel: --series \"\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--series", "E3", "--series", ""}, "quorvel: --series \"E3\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--series", "E3", "--series", "E12"}, "quorvel: --series \"E3\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--series", "E12", "--series", ""}, "quorvel: --series \"\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--format", "xml"}, "quorvel: --format \"xml\": allowed are text, json, csv (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--format="}, "quorvel: --format \"\": allowed are text, json, csv (see quorvel --help)"},
        {{"--format", "json"}, "quorvel: the option \"--format\" goes only with --calc (see quorvel --help)"},
        {{"-c", "-", "-"}, "quorvel: --calc needs exactly three values: FU FO R, or - (see quorvel --help)"},
        {{"-c", "-", "--spice"}, "quorvel: --spice writes one design, not the lines of standard input (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--spice", "--format", "csv"}, "quorvel: --spice writes neither JSON nor CSV (see quorvel --help)"},
    };
    for (const auto& [args, message] : cases) {
        ProcessResult r = calc(args, "10k 8.8k 15k\n");
        EXPECT_EQ(r.exit_code(), 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_EQ(r.err, std::string(message) + "\n") << args.back();
    }
}

TEST_F(CalcBatch, TheMonteCarloOfLinesOnlyWhenAsked) {
    // Without --monte-carlo the lines have the worst case but no builds; with it the same as
    // one design on the command line.
    const char* line = "10000 8800 15000\n";
    const std::string without = calc({"-c", "-", "--format", "json"}, line).out;
    const std::string with = calc({"-c", "-", "--format", "json", "--monte-carlo"}, line).out;
    const std::string alone = calc({"-c", "10000", "8800", "15000", "--format", "json"}, "").out;
    EXPECT_NE(without.find("\"tol_edge_lower_min_hz\":7928.594746277735,"), std::string::npos) << without;
    EXPECT_NE(without.find("\"tol_edge_lower_p05_hz\":null,"), std::string::npos) << without;
    EXPECT_NE(without.find("\"tol_yield_pct\":null,"), std::string::npos) << without;
    EXPECT_NE(with.find("\"tol_yield_pct\":31.1,"), std::string::npos) << with;
    // The one design's line has no line number; the rest is the same.
    EXPECT_EQ(with.substr(with.find(",\"fu\"")), alone.substr(alone.find(",\"fu\""))) << with << alone;
}

TEST_F(CalcBatch, AFailedOutputIsNamedAndEndsWithStatusOne) {
    // clang-format off
    const std::vector<std::string> requests[] = {
        {"--help"}, {"--version"}, {"-c", "10k", "8.8k", "15k"}, {"-c", "10k", "8.8k", "15k", "--format", "json"},
        {"-c", "-"}, {"-c", "-", "--format", "csv"}, {"-c", "10k", "8.8k", "15k", "--plot", "band.svg"},
    };
    // clang-format on
    for (const auto& args : requests) {
        std::string what = args[0] + " " + args.back();
        support::write_file(dir_ / "input", "10k 8.8k 15k\n");
        // A full disk: the writes fail with ENOSPC.
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        const int in = open((dir_ / "input").c_str(), O_RDONLY | O_CLOEXEC);
        ProcessOptions o = options();
        o.stdout_fd = full;
        o.stdin_fd = in;
        ProcessResult r = support::run_process(argv(args), o);
        close(full);
        close(in);
        EXPECT_EQ(r.exit_code(), 1) << what;
        EXPECT_EQ(r.err, std::string("quorvel: standard output: ") + std::strerror(ENOSPC) + "\n") << what;

        // Standard output closed by the shell.
        std::filesystem::remove(dir_ / "band.svg");
        std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >&- <input"};
        const std::vector<std::string> program = argv(args);
        shell.insert(shell.end(), program.begin(), program.end());
        r = support::run_process(shell, options());
        EXPECT_EQ(r.exit_code(), 1) << what;
        EXPECT_EQ(r.err, std::string("quorvel: standard output: ") + std::strerror(EBADF) + "\n") << what;
        // The picture did not take standard output's place.
        if (args.back() == "band.svg") {
            EXPECT_FALSE(std::filesystem::exists(dir_ / "band.svg"));
        }
    }
}

TEST_F(CalcBatch, StandardInputAndOutputThatDoNotBlockAreWaitedFor) {
    // O_NONBLOCK on a descriptor it shares with others, as another program may leave it: the
    // input comes later than asked for, the output is taken later than given.
    std::string lines;
    for (int i = 0; i < 5000; ++i) lines += std::to_string(1000 + i) + " 20k 15k\n";
    const ProcessResult all_at_once = calc({"-c", "-", "--format", "csv"}, lines);
    ASSERT_EQ(all_at_once.exit_code(), 0) << all_at_once.err;
    ASSERT_GT(all_at_once.out.size(), 1024u * 1024) << "more than a socket holds";
    for (const bool input : {true, false}) {
        SCOPED_TRACE(input ? "standard input" : "standard output");
        // The program's end of a socket pair (a sender gets EPIPE, not SIGPIPE, should it be
        // gone), and ours.
        int in[2], out[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in), 0);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out), 0);
        fcntl(input ? in[0] : out[0], F_SETFL, O_NONBLOCK);
        std::thread sender([&] {
            // Half of it, then a pause in which the program finds nothing to read.
            const std::size_t half = input ? lines.size() / 2 : lines.size();
            send(in[1], lines.data(), half, MSG_NOSIGNAL);
            if (input) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            send(in[1], lines.data() + half, lines.size() - half, MSG_NOSIGNAL);
            shutdown(in[1], SHUT_WR);
        });
        std::string received;
        std::thread receiver([&] {
            // A pause in which the program finds its output full.
            if (!input) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            char buf[65536];
            for (ssize_t n; (n = read(out[1], buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
        });
        ProcessOptions o = options();
        o.stdin_fd = in[0];
        o.stdout_fd = out[0];
        o.timeout = std::chrono::milliseconds(30000);
        const ProcessResult r = support::run_process(argv({"-c", "-", "--format", "csv"}), o);
        close(in[0]);
        close(out[0]);
        sender.join();
        receiver.join();
        close(in[1]);
        close(out[1]);
        EXPECT_EQ(r.exit_code(), 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(received == all_at_once.out) << received.size() << " bytes of " << all_at_once.out.size();
    }
}

}  // namespace
}  // namespace e2e
