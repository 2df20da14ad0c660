// A hostile terminal description (TERM and TERMINFO from a shared profile, a remote login, a
// container image): one that is a FIFO or a device, one whose delays would hold the program
// for an hour. Made with tic in a directory of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lifecycle_fixture.h"
#include "support/terminfo.h"

namespace fs = std::filesystem;

namespace {

// Every signal the keyboard and a closing or killed session send.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGINT};

// How long an ending signal may take at most, whatever the program was doing.
constexpr int prompt_end_ms = 2000;

PtyOptions on_terminal(const support::PrivateTerminfo& terminfo, const std::string& term) {
    PtyOptions o;
    o.env = {"TERMINFO=" + terminfo.dir(), "TERM=" + term};
    return o;
}

}  // namespace

TEST_F(Lifecycle, NoDelayOfTheDescriptionHoldsUpTheEnd) {
    const support::PrivateTerminfo terminfo(
        "slow-cup|an hour at every cursor move,\n"
        "\tcup=\\E[%i%p1%d;%p2%dH$<3600000/>, use=xterm-256color,\n"
        "pad-cup|pad bytes instead of a sleep: 85 kB at every cursor move,\n"
        "\tnpc@, cup=\\E[%i%p1%d;%p2%dH$<20000/>, use=xterm-256color,\n"
        "slow-smcup|20 s on entering the full screen, before the values are loaded,\n"
        "\tsmcup=\\E[?1049h$<20000/>, use=xterm-256color,\n");
    // The values of an earlier run, which a signal before the load must leave as they are.
    {
        PtyProgram first(dir + "/quorvel", dir);
        start_and_change(first);
        first.send("\x1b");
        ASSERT_TRUE(first.wait_exit());
    }
    const std::string earlier = saved_bytes();
    ASSERT_EQ(earlier.size(), 146u);
    struct Case {
        const char* term;
        bool before_the_load;  // the signal comes while newterm sleeps
    } cases[] = {{"slow-cup", false}, {"pad-cup", false}, {"slow-smcup", true}};
    for (const Case& c : cases) {
        for (int sig : ending_signals) {
            SCOPED_TRACE(std::string(c.term) + ", " + strsignal(sig));
            support::write_file(dir + "/quorvel.rem", earlier);
            PtyProgram p(dir + "/quorvel", dir, on_terminal(terminfo, c.term));
            if (c.before_the_load)
                ASSERT_TRUE(p.wait_for("\x1b[?1049h"));
            else
                start_and_change(p, main_screen_text);
            kill(p.pid, sig);
            ASSERT_TRUE(p.wait_exit(prompt_end_ms)) << "still running";
            expect_ended_by(p, sig);
            EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
            const std::string out = p.take_output();
            EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos) << "left the alternate screen";
            EXPECT_EQ(out.find("$<"), std::string::npos) << "a delay sent as text";
            EXPECT_EQ(out.find('\0'), std::string::npos) << "pad bytes sent";
            if (c.before_the_load)
                EXPECT_EQ(saved_bytes(), earlier) << "nothing loaded, so nothing saved";
            else
                EXPECT_EQ(saved_fu(), 10002.0_ext);
        }
    }
}

TEST_F(Lifecycle, ADescriptionThatIsNoFileIsRefused) {
    // A FIFO without a writer, or the terminal itself, where a description should be: reading
    // it would wait for ever. Wherever the environment puts it, ncurses would get there.
    const support::PrivateTerminfo terminfo("");
    const std::string d = terminfo.dir(), home = dir + "/home";
    for (const char* leaf : {"/f", "/l", "/t"}) fs::create_directories(d + leaf);
    fs::create_directories(home + "/.terminfo/f");
    ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((d + "/f/fifoterm").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((home + "/.terminfo/f/fifoterm").c_str(), 0600), 0);
    fs::create_symlink("../fifo", d + "/l/linkterm");
    fs::create_symlink("/dev/tty", d + "/t/ttyterm");
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string path;  // the file the message names
    } cases[] = {
        {"a FIFO in TERMINFO", {"TERMINFO=" + d, "TERM=fifoterm"}, d + "/f/fifoterm"},
        {"a link to one", {"TERMINFO=" + d, "TERM=linkterm"}, d + "/l/linkterm"},
        {"a link to the terminal", {"TERMINFO=" + d, "TERM=ttyterm"}, d + "/t/ttyterm"},
        {"a FIFO in ~/.terminfo", {"HOME=" + home, "TERM=fifoterm"}, home + "/.terminfo/f/fifoterm"},
        {"a FIFO in the second of TERMINFO_DIRS", {"TERMINFO_DIRS=/nonexistent:" + d, "TERM=fifoterm"}, d + "/f/fifoterm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o;
        o.env = c.env;
        PtyProgram p(dir + "/quorvel", dir, o);
        ASSERT_TRUE(p.wait_exit(prompt_end_ms)) << "held by the description";
        ASSERT_TRUE(WIFEXITED(p.status)) << "ended by signal " << WTERMSIG(p.status);
        EXPECT_EQ(WEXITSTATUS(p.status), 1);
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
        EXPECT_EQ(p.take_output(), "quorvel: terminal description \"" + c.path +
                                       "\" is not a regular file (check TERM and TERMINFO)\r\n");
    }
}

// A TERM no description answers to is named in the message, escaped as every outside text is
// before it reaches the terminal; an empty TERM is said to be so.
TEST_F(Lifecycle, AnUnknownTerminalIsNamed) {
    const support::PrivateTerminfo terminfo("");
    struct Case {
        std::vector<std::string> env;
        std::string message;
    } cases[] = {
        {{"TERMINFO=" + terminfo.dir(), "TERM=vt-nowhere"},
         "quorvel: unknown terminal type \"vt-nowhere\" (check TERM)\r\n"},
        {{"TERMINFO=" + terminfo.dir(), "TERM=vt\x1b[2Jx"},
         "quorvel: unknown terminal type \"vt\\033[2Jx\" (check TERM)\r\n"},
        {{"TERMINFO=" + terminfo.dir(), "TERM="}, "quorvel: TERM is empty or not set: no terminal type known\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env[1]);
        PtyOptions o;
        o.env = c.env;
        PtyProgram p(dir + "/quorvel", dir, o);
        ASSERT_TRUE(p.wait_exit(prompt_end_ms));
        ASSERT_TRUE(WIFEXITED(p.status));
        EXPECT_EQ(WEXITSTATUS(p.status), 1);
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
        EXPECT_EQ(p.take_output(), c.message);
    }
}

TEST_F(Lifecycle, ASignalEndsAStartHeldByAFifoSwappedInAfterTheCheck) {
    // The entry flips between a link to a real description and a link to a FIFO: now and then
    // the program finds a file on looking and the FIFO on reading. Whatever it found, each of
    // the ending signals ends it, the terminal as it was.
    const support::PrivateTerminfo terminfo("racy|a real description,\n\tuse=xterm-256color,\n");
    const std::string d = terminfo.dir();
    fs::rename(terminfo.entry("racy"), d + "/real");
    ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0600), 0);
    const int attempts = under_user_mode_emulation() ? 40 : 200;
    std::atomic<bool> flipping{true};
    std::thread flipper([&] {
        const std::string tmp = d + "/r/next", entry = terminfo.entry("racy");
        for (bool fifo = false; flipping; fifo = !fifo) {
            fs::remove(tmp);
            fs::create_symlink(fifo ? "../fifo" : "../real", tmp);
            std::rename(tmp.c_str(), entry.c_str());
        }
    });
    int held = 0, runs = 0;
    for (; runs < attempts && held < 3; ++runs) {
        const int sig = ending_signals[runs % 3];
        SCOPED_TRACE(std::to_string(runs) + ", " + strsignal(sig));
        PtyProgram p(dir + "/quorvel", dir, on_terminal(terminfo, "racy"));
        // A writer can open the FIFO only while someone reads it: the program, held there.
        int writer = -1;
        for (int i = 0; i < 50 && writer < 0 && !p.wait_exit(10); ++i)
            writer = open((d + "/fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) continue;  // refused, or started: it never read the FIFO
        ++held;
        kill(p.pid, sig);
        const bool ended = p.wait_exit(prompt_end_ms);
        close(writer);
        ASSERT_TRUE(ended) << "still held by the FIFO";
        expect_ended_by(p, sig);
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
    }
    flipping = false;
    flipper.join();
    EXPECT_GT(held, 0) << "never held by the FIFO in " << runs << " starts";
}
