// The terminal as an unlucky user may have it: one that stops reading, two of them, an
// absurd window size.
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

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds(const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

}  // namespace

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
constexpr uid_t other_user = 61002;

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
        const std::string id = std::to_string(other_user);
        o.run_through = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    }
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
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
        if (e.signal) {
            ASSERT_TRUE(WIFSIGNALED(p.status)) << "exit status " << p.status;
            EXPECT_EQ(WTERMSIG(p.status), e.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(p.status)) << "ended by signal " << WTERMSIG(p.status);
            EXPECT_EQ(WEXITSTATUS(p.status), 0);
        }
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

TEST(TwoTerminals, InputAndOutputOnDifferentTerminalsAreRefused) {
    int in_master, in_slave, out_master, out_slave;
    ASSERT_EQ(openpty(&in_master, &in_slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(openpty(&out_master, &out_slave, nullptr, nullptr, nullptr), 0);
    termios in_before{}, out_before{};
    tcgetattr(in_slave, &in_before);
    tcgetattr(out_slave, &out_before);
    support::ProcessOptions o;
    o.env = support::environment_without({"TERM", "LANG"});
    o.env.push_back("TERM=xterm-256color");
    o.env.push_back("LANG=C.UTF-8");
    o.stdin_fd = in_slave;
    o.stdout_fd = out_slave;
    o.timeout = std::chrono::seconds(3);
    const support::ProcessResult r = support::run_process({QUORVEL_BINARY}, o);
    if (r.timed_out) ADD_FAILURE() << "the program took the two terminals";
    const int status = r.status;
    const std::string& message = r.err;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(message, "quorvel: Standardeingabe und -ausgabe müssen dasselbe Terminal sein.\n");
    termios in_after{}, out_after{};
    tcgetattr(in_slave, &in_after);
    tcgetattr(out_slave, &out_after);
    EXPECT_TRUE(same_modes(in_after, in_before));
    EXPECT_TRUE(same_modes(out_after, out_before));
    int waiting = 0;
    ioctl(out_master, FIONREAD, &waiting);
    EXPECT_EQ(waiting, 0) << "nothing written to the terminal";
    for (int fd : {in_master, in_slave, out_master, out_slave}) close(fd);
}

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

TEST_F(Lifecycle, SizesFromTheEnvironmentAreHeldToTheSameBounds) {
    struct Case {
        const char* what;
        unsigned short rows, cols;  // the terminal's; 0x0: it reports none
        const char* lines;
        const char* columns;
    } cases[] = {
        {"absurd beside the terminal's size", 25, 80, "30000", "30000"},
        {"5000 x 5000 beside the terminal's size", 25, 80, "5000", "5000"},
        {"absurd where the terminal reports none", 0, 0, "30000", "30000"},
        {"too small for the screen, but the terminal is not", 25, 80, "20", "60"},
        {"the only size there is", 0, 0, "25", "80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir + "/quorvel.rem");
        PtyOptions o;
        o.rows = c.rows;
        o.cols = c.cols;
        o.env = {std::string("LINES=") + c.lines, std::string("COLUMNS=") + c.columns};
#ifndef QUORVEL_SANITIZED
        // Should the bounds fail, the program runs out of memory here, not the machine.
        o.limits = {{RLIMIT_DATA, rlim_t{1} << 30}};
#endif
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
