// The terminal as an unlucky user may have it: one that stops reading, two of them, an
// absurd window size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "lifecycle_fixture.h"
#include "pty_program.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds(const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

}  // namespace

TEST_F(Lifecycle, AStalledTerminalHoldsUpNeitherKeysNorTheEnd) {
    PtyProgram p(dir + "/quorvel", dir);
    start_and_change(p);
    p.wait_quiet();
    // From here on nobody reads the terminal. Each resize redraws the whole screen, until the
    // terminal's buffer is full and the program's output has nowhere to go.
    for (int i = 0; i < 60; ++i) {
        p.resize(25, i % 2 ? 80 : 81);
        usleep(10000);
    }
    p.send("\x1bOA");  // one more 1 Hz up, taken although the screen cannot show it
    usleep(200000);
    auto sent = Clock::now();
    kill(p.pid, SIGTERM);
    ASSERT_TRUE(p.wait_exit(2000, false)) << "waits on the terminal";
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2));
    ASSERT_TRUE(WIFSIGNALED(p.status));
    EXPECT_EQ(WTERMSIG(p.status), SIGTERM);
    EXPECT_EQ(saved_fu(), 10002.0L);
    EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
    // Had the terminal room left, the lines the program leaves behind would have reached it.
    EXPECT_EQ(p.take_output().find("Auf Wiedersehen"), std::string::npos)
        << "the terminal never filled up";
}

TEST(TwoTerminals, InputAndOutputOnDifferentTerminalsAreRefused) {
    int in_master, in_slave, out_master, out_slave;
    ASSERT_EQ(openpty(&in_master, &in_slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(openpty(&out_master, &out_slave, nullptr, nullptr, nullptr), 0);
    termios in_before{}, out_before{};
    tcgetattr(in_slave, &in_before);
    tcgetattr(out_slave, &out_before);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_slave, 0);
        dup2(out_slave, 1);
        dup2(err[1], 2);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        execl(QUORVEL_BINARY, QUORVEL_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    std::string message;
    char buf[512];
    pollfd guard{err[0], POLLIN, 0};
    bool ended = false;  // standard error closed: the program is out
    while (!ended && poll(&guard, 1, 3000) > 0) {
        ssize_t n = read(err[0], buf, sizeof buf);
        if (n > 0)
            message.append(buf, static_cast<std::size_t>(n));
        else
            ended = true;
    }
    int status = 0;
    if (ended) {
        waitpid(pid, &status, 0);
    } else {
        ADD_FAILURE() << "the program took the two terminals";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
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
    for (int fd : {in_master, in_slave, out_master, out_slave, err[0]}) close(fd);
}

TEST_F(Lifecycle, AnAbsurdWindowSizeStillGivesTheScreenAndItsWayOut) {
    // ESC leads out at once, without spinning and without memory for the whole window.
    auto leave_quickly = [&](PtyProgram& p, long double fu) {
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
        leave_quickly(p, 10001.0L);
    }
    {
        SCOPED_TRACE("resized to it");
        PtyProgram p(dir + "/quorvel", dir);
        start_and_change(p, main_screen_text);
        p.wait_quiet();
        p.take_output();
        p.resize(65535, 65535);
        ASSERT_TRUE(p.wait_for("Widerstand R:")) << "the main screen is drawn again";
        leave_quickly(p, 10002.0L);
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
    EXPECT_EQ(saved_fu(), 10001.0L);
    EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
}
