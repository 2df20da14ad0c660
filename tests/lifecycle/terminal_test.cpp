// The terminal as an unlucky user may have it: one that stops reading, two of them, an
// absurd window size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>

#include "lifecycle_fixture.h"
#include "support/terminfo.h"
#include "support/users.h"

using Clock = std::chrono::steady_clock;

// How the program is started on a terminal that will stop reading: by the terminal's owner,
// or as another user (setpriv, as su and sudo -u leave it: the terminal is not that user's to
// open), and with only 8 descriptors.
struct Start {
    const char* name;
    bool other_user;
    rlim_t descriptors;  // 0: no limit of its own
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

class StalledTerminal : public Lifecycle, public testing::WithParamInterface<Start> {};

// A user no system account has, who owns the program's directory when it runs as them.
constexpr uid_t other_user = support::victim;

TEST_P(StalledTerminal, HoldsUpNeitherKeysNorTheEnd) {
    const Start& start = GetParam();
    if (start.other_user && geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    struct End {
        const char* name;
        int signal;  // 0: the ESC key
    } ends[] = {{"SIGTERM", SIGTERM}, {"ESC", 0}, {"SIGSEGV from another process", SIGSEGV}};
    PtyOptions o;
    o.limits = {{RLIMIT_CORE, 0}};  // SIGSEGV's default would leave a core file
    if (start.descriptors) o.limits.push_back({RLIMIT_NOFILE, start.descriptors});
    if (start.other_user) {
        ASSERT_EQ(chown(dir.c_str(), other_user, other_user), 0);
        o.run_through = support::setpriv_as(other_user);
    }
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        // qemu reports the death of what it runs on standard error, the stalled terminal, and
        // waits there itself.
        if (e.signal == SIGSEGV && under_user_mode_emulation()) continue;
        std::filesystem::remove(dir + "/quorvel.rem");
        PtyProgram p(dir + "/quorvel", dir, o);
        start_and_change(p);
        p.wait_quiet();
        // From here on nobody reads the terminal. Each resize redraws the whole screen, until
        // the terminal's buffer is full and the program's output has nowhere to go.
        for (int i = 0; i < 60; ++i) {
            p.resize(25, i % 2 ? 80 : 81);
            usleep(10000);
        }
        p.send("\x1bOA");  // one more 1 Hz up, taken although the screen cannot show it
        usleep(200000);
        auto asked = Clock::now();
        if (e.signal)
            kill(p.pid, e.signal);
        else
            p.send("\x1b");
        ASSERT_TRUE(p.wait_exit(2000, false)) << "waits on the terminal";
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(2));
        ASSERT_NO_FATAL_FAILURE(expect_ended_by(p, e.signal));
        EXPECT_EQ(saved_fu(), 10002.0_ext);
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
        // Had the terminal room left, the lines the program leaves behind would have reached it.
        EXPECT_EQ(p.take_output().find("Auf Wiedersehen"), std::string::npos)
            << "the terminal never filled up";
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, StalledTerminal,
                         testing::Values(Start{"ByTheTerminalsOwner", false, 0},
                                         Start{"AsAnotherUser", true, 0},
                                         Start{"WithEightDescriptors", false, 8},
                                         Start{"AsAnotherUserWithEightDescriptors", true, 8}),
                         [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

// Standard input and output as a caller may wire them, over two pseudo-terminals: A, which
// controls the program's session (what /dev/tty opens), and B.
enum class Wire {
    a,
    b,
    a_master,
    b_master,
    dev_tty
};

struct Wiring {
    const char* name;
    Wire in, out;
    bool same;  // one terminal: the program runs
};

void PrintTo(const Wiring& w, std::ostream* os) { *os << w.name; }

class TwoEnds : public Lifecycle, public testing::WithParamInterface<Wiring> {};

TEST_P(TwoEnds, InputAndOutputMustLeadToOneTerminal) {
    const Wiring& w = GetParam();
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int a_master, a_slave, b_master, b_slave;
    ASSERT_EQ(openpty(&a_master, &a_slave, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(openpty(&b_master, &b_slave, nullptr, nullptr, &ws), 0);
    termios a_before{}, b_before{};
    tcgetattr(a_slave, &a_before);
    tcgetattr(b_slave, &b_before);
    int err[2];
    ASSERT_EQ(pipe(err), 0);

    pid_t pid = fork();
    if (pid == 0) {
        // A new session that A controls, as a login shell's.
        if (setsid() < 0 || ioctl(a_slave, TIOCSCTTY, 0) != 0) _exit(126);
        auto open_end = [&](Wire e) {
            switch (e) {
                case Wire::a: return a_slave;
                case Wire::b: return b_slave;
                case Wire::a_master: return a_master;
                case Wire::b_master: return b_master;
                case Wire::dev_tty: return open("/dev/tty", O_RDWR);
            }
            return -1;
        };
        int in = open_end(w.in), out = open_end(w.out);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        execl("./quorvel", "./quorvel", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    for (int fd : {a_master, b_master}) fcntl(fd, F_SETFL, O_NONBLOCK);
    std::string on_a, on_b;
    auto read_both = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(a_master, buf, sizeof buf)) > 0) on_a.append(buf, static_cast<std::size_t>(n));
        while ((n = read(b_master, buf, sizeof buf)) > 0) on_b.append(buf, static_cast<std::size_t>(n));
    };
    int status = 0;
    auto wait_exit = [&](int ms) {
        for (int waited = 0; waited < ms; waited += 5) {
            read_both();
            if (waitpid(pid, &status, WNOHANG) == pid) return true;
            usleep(5000);
        }
        return false;
    };
    if (w.same) {
        // The screen on A, keys from A: ESC leads out.
        bool shown = false;
        for (int waited = 0; waited < 5000 && !shown; waited += 5) {
            read_both();
            shown = on_a.find("-Weiter im Programm") != std::string::npos;
            if (!shown) usleep(5000);
        }
        EXPECT_TRUE(shown) << "no start screen";
        ASSERT_EQ(write(a_master, "\x1b", 1), 1);
    }
    const bool ended = wait_exit(5000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::string message;
    char buf[512];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
    close(err[0]);

    ASSERT_TRUE(ended) << (w.same ? "ESC did not lead out" : "the program took the two ends");
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    termios a_after{}, b_after{};
    tcgetattr(a_slave, &a_after);
    tcgetattr(b_slave, &b_after);
    EXPECT_TRUE(same_modes(a_after, a_before));
    EXPECT_TRUE(same_modes(b_after, b_before));
    if (w.same) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(message, "");
        EXPECT_EQ(on_b, "");
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(message, "quorvel: standard input and output must be the same terminal.\n");
        EXPECT_EQ(on_a, "") << "nothing written to either terminal";
        EXPECT_EQ(on_b, "");
    }
    for (int fd : {a_master, a_slave, b_master, b_slave}) close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Wirings, TwoEnds,
    testing::Values(Wiring{"OneTerminal", Wire::a, Wire::a, true},
                    Wiring{"InputOpenedAsDevTty", Wire::dev_tty, Wire::a, true},
                    Wiring{"OutputOpenedAsDevTty", Wire::a, Wire::dev_tty, true},
                    Wiring{"TwoTerminals", Wire::a, Wire::b, false},
                    Wiring{"DevTtyAndAnotherTerminal", Wire::dev_tty, Wire::b, false},
                    Wiring{"AnotherTerminalAndDevTty", Wire::b, Wire::dev_tty, false},
                    Wiring{"TwoMasters", Wire::a_master, Wire::b_master, false},
                    Wiring{"AMasterAndItsOwnTerminal", Wire::a_master, Wire::a, false}),
    [](const testing::TestParamInfo<Wiring>& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, AnAbsurdWindowSizeStillGivesTheScreenAndItsWayOut) {
    // ESC leads out at once, without spinning and without memory for the whole window.
    auto leave_quickly = [&](PtyProgram& p, extended::Real fu) {
        p.send("\x1b");
        ASSERT_TRUE(p.wait_exit(3000));
        ASSERT_TRUE(WIFEXITED(p.status));
        EXPECT_LT(cpu_seconds(p.usage), 1.0);
        EXPECT_LT(p.usage.ru_maxrss, 100 * 1024) << "kilobytes";
        EXPECT_EQ(saved_fu(), fu);
    };
    {
        SCOPED_TRACE("from the start");
        PtyOptions huge;
        huge.rows = 30000;
        huge.cols = 40000;
        PtyProgram p(dir + "/quorvel", dir, huge);
        start_and_change(p);
        leave_quickly(p, 10001.0_ext);
    }
    {
        SCOPED_TRACE("resized to it");
        PtyProgram p(dir + "/quorvel", dir);
        start_and_change(p, main_screen_text);
        p.wait_quiet();
        p.take_output();
        p.resize(65535, 65535);
        ASSERT_TRUE(p.wait_for("Widerstand R:")) << "the main screen is drawn again";
        leave_quickly(p, 10002.0_ext);
    }
}

TEST_F(Lifecycle, SizesFromTheEnvironmentAndTheDescriptionAreHeldToTheSameBounds) {
    const support::PrivateTerminfo terminfo(
        "huge|a description of 30000 x 30000,\n\tlines#30000, cols#30000, use=xterm-256color,\n"
        "screen-sized|a description of the screen's own size,\n\tlines#25, cols#80, use=xterm-256color,\n");
    struct Case {
        const char* what;
        unsigned short rows, cols;  // the terminal's; 0x0: it reports none
        const char* lines;          // nullptr: not set
        const char* columns;
        const char* term;  // nullptr: xterm-256color of the system
    } cases[] = {
        {"absurd beside the terminal's size", 25, 80, "30000", "30000", nullptr},
        {"5000 x 5000 beside the terminal's size", 25, 80, "5000", "5000", nullptr},
        {"absurd where the terminal reports none", 0, 0, "30000", "30000", nullptr},
        {"too small for the screen, but the terminal is not", 25, 80, "20", "60", nullptr},
        {"the only size there is", 0, 0, "25", "80", nullptr},
        {"an absurd description where nothing else tells", 0, 0, nullptr, nullptr, "huge"},
        {"an absurd description beside a LINES that is no whole number (ncurses reads 0x19)", 0, 0, "0x19", nullptr, "huge"},
        {"the description's size where nothing else tells", 0, 0, nullptr, nullptr, "screen-sized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir + "/quorvel.rem");
        PtyOptions o;
        o.rows = c.rows;
        o.cols = c.cols;
        if (c.lines) o.env.push_back(std::string("LINES=") + c.lines);
        if (c.columns) o.env.push_back(std::string("COLUMNS=") + c.columns);
        if (c.term) o.env.insert(o.env.end(), {"TERMINFO=" + terminfo.dir(), std::string("TERM=") + c.term});
        // Should the bounds fail, the program runs out of memory here, not the machine.
        if (!address_sanitizer) o.limits = {{RLIMIT_DATA, rlim_t{1} << 30}};
        PtyProgram p(dir + "/quorvel", dir, o);
        start_and_change(p);  // the start screen and the main screen, not the notice
        p.send("\x1b");
        ASSERT_TRUE(p.wait_exit(3000));
        ASSERT_TRUE(WIFEXITED(p.status)) << "ended by signal " << WTERMSIG(p.status);
        EXPECT_LT(p.usage.ru_maxrss, 100 * 1024) << "kilobytes";
        EXPECT_EQ(saved_fu(), 10001.0_ext);
    }
}

TEST_F(Lifecycle, StoppedFromOutsideItStepsAsideAndComesBack) {
    PtyProgram p(dir + "/quorvel", dir);
    start_and_change(p);
    p.wait_quiet();
    p.take_output();
    kill(p.pid, SIGTSTP);
    // While it is stopped the shell has its terminal back.
    ASSERT_TRUE(p.wait_for("\x1b[?1049l"));
    int st = 0;
    ASSERT_EQ(waitpid(p.pid, &st, WUNTRACED), p.pid);
    ASSERT_TRUE(WIFSTOPPED(st));
    EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
    p.take_output();
    kill(p.pid, SIGCONT);
    ASSERT_TRUE(p.wait_for("Widerstand R:")) << "the main screen is drawn again";
    EXPECT_FALSE(same_modes(p.modes(), p.modes_at_start)) << "the program's modes are back";
    p.send("\x1b");
    ASSERT_TRUE(p.wait_exit());
    ASSERT_TRUE(WIFEXITED(p.status));
    EXPECT_EQ(saved_fu(), 10001.0_ext);
    EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
}

TEST_F(Lifecycle, AfterABurstOfStopsAndContinuesOneContinueBringsItBack) {
    PtyProgram p(dir + "/quorvel", dir);
    start_and_change(p);
    // Where the last signals of a burst come is a matter of luck: a few bursts, each ending
    // somewhere else.
    for (int burst = 0; burst < 10; ++burst) {
        SCOPED_TRACE(burst);
        for (int i = 0; i < 2000; ++i) {
            kill(p.pid, SIGTSTP);
            kill(p.pid, SIGCONT);
        }
        // Once the burst has been taken, stopped or not, one more SIGCONT has it draw the main
        // screen again and read keys.
        p.wait_quiet(300);
        p.take_output();
        kill(p.pid, SIGCONT);
        ASSERT_TRUE(p.wait_for("Widerstand R:")) << "not drawn again";
    }
    p.send("\x1b");
    ASSERT_TRUE(p.wait_exit()) << "left stopped";
    ASSERT_TRUE(WIFEXITED(p.status));
    EXPECT_EQ(saved_fu(), 10001.0_ext);
    EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
}
