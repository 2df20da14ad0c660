// Every way out of the program gives the terminal back and keeps the values.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "lifecycle_fixture.h"
#include "support/process.h"

namespace fs = std::filesystem;

// Runs the built program on a pseudo-terminal, ends it by key, by signal or by closing the
// terminal, and looks at what it leaves behind. Where the end should save, start_and_change first
// raises the lower cut-off from 10000 to 10001, so the saved file shows whether the change was
// kept. Terminal modes are compared with those at the start, and the output is searched for the
// sequences that leave the alternate screen and show the cursor. The last test needs no terminal
// and reads exit codes and text from plain runs.
TEST_F(Lifecycle, EscSignalsAndAClosedTerminalAllSaveAndRestore) {
    struct Way {
        const char* name;
        int signal;  // 0: the ESC key
    } ways[] = {{"ESC", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // Without this the second way would load the 10001 saved by the first and end at 10002.
        fs::remove(dir + "/quorvel.rem");
        PtyProgram p(dir + "/quorvel", dir);
        start_and_change(p);
        if (w.signal)
            kill(p.pid, w.signal);
        else
            p.send("\x1b");
        ASSERT_TRUE(p.wait_exit());
        // An ASSERT inside the helper returns only from the helper; the wrapper makes it stop this
        // test too.
        ASSERT_NO_FATAL_FAILURE(expect_ended_by(p, w.signal));
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
        // start_and_change emptied the output before its key press, so these sequences come from
        // after it.
        std::string out = p.take_output();
        EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "left the alternate screen";
        EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "cursor shown again";
        EXPECT_EQ(saved_fu(), 10001.0_ext);
    }
}

TEST_F(Lifecycle, TheTerminalClosingUnderTheProgramEndsItSaved) {
    PtyProgram p(dir + "/quorvel", dir);
    start_and_change(p);
    p.close_terminal();
    ASSERT_TRUE(p.wait_exit()) << "the program must not outlive its terminal";
    // Processor time, not elapsed time: a program blocked in a wait uses next to none.
    EXPECT_LT(cpu_seconds(p.usage), 1.0) << "a program spinning on a dead terminal burns its CPU time";
    EXPECT_EQ(saved_fu(), 10001.0_ext);
}

TEST_F(Lifecycle, AFatalSignalRestoresTheTerminalFirst) {
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE}) {
        SCOPED_TRACE(strsignal(sig));
        PtyProgram p(dir + "/quorvel", dir);
        ASSERT_TRUE(p.wait_for("-Weiter im Programm"));
        // Drops the start-up output, so that the sequences found below were sent after the signal.
        p.take_output();
        kill(p.pid, sig);
        ASSERT_TRUE(p.wait_exit());
        ASSERT_NO_FATAL_FAILURE(expect_ended_by(p, sig));
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
        std::string out = p.take_output();
        EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
        EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    }
}

TEST_F(Lifecycle, ResumedFromOutsideItRedrawsTheScreen) {
    PtyProgram p(dir + "/quorvel", dir);
    ASSERT_TRUE(p.wait_for("-Weiter im Programm"));
    p.take_output();
    // SIGSTOP can't be caught, so the program gets no chance to prepare; only SIGCONT can tell it
    // to redraw.
    kill(p.pid, SIGSTOP);
    kill(p.pid, SIGCONT);
    EXPECT_TRUE(p.wait_for("NF-Bandfilter-Berechnung"));
    EXPECT_TRUE(p.wait_for("-Weiter im Programm"));
    p.send("\x1b");
    ASSERT_TRUE(p.wait_exit());
    EXPECT_TRUE(WIFEXITED(p.status));
}

TEST(Options, HelpVersionAndBadArguments) {
    const std::string bin = QUORVEL_BINARY;
    auto run = [&](const char* arg) {
        support::ProcessOptions o;
        o.env = support::environment_without({});
        return support::run_process({bin, arg}, o);
    };
    support::ProcessResult help = run("--help");
    EXPECT_EQ(help.exit_code(), 0);
    for (const char* needle : {"quorvel.rem", "ESC", "PATH", "cut-off frequency"})
        EXPECT_NE(help.out.find(needle), std::string::npos) << needle;
    EXPECT_EQ((help.out + help.err).find("\x1b"), std::string::npos)
        << "no terminal control in the usage text";

    support::ProcessResult version = run("--version");
    EXPECT_EQ(version.exit_code(), 0);
    // rfind with position 0 tries only the start, so this is a prefix test.
    EXPECT_EQ(version.out.rfind("quorvel ", 0), 0u);

    support::ProcessResult bad = run("--colour");
    // Differs from the 1 of a refused terminal and the 3 of a failed save.
    EXPECT_EQ(bad.exit_code(), 2);
    EXPECT_NE(bad.err.find("--colour"), std::string::npos);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);
    EXPECT_TRUE(bad.out.empty());
    support::ProcessResult bad_out = run("x");
    EXPECT_TRUE(bad_out.out.empty());
}
