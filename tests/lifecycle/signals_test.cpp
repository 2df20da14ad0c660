// Every signal that would end the program ends it cleanly: the values saved, the terminal as
// it was, and the program ended by that very signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lifecycle_fixture.h"
#include "support/fault.h"

namespace {

using Clock = std::chrono::steady_clock;

// The failure message as the terminal shows it (UTF-8).
constexpr const char* save_failed = "sich nicht speichern!";

// The highest real-time signal below SIGRTMAX that can be sent here: qemu's user-mode
// emulation keeps the two highest for itself and refuses to send them (EINVAL).
int high_realtime_signal() {
    for (int sig = SIGRTMAX - 1; sig > SIGRTMIN; --sig)
        if (support::can_send_to_self(sig)) return sig;
    return SIGRTMIN;
}

// The signals the C library keeps for itself, between the last standard one and SIGRTMIN.
std::vector<int> library_signals() {
    std::vector<int> out;
#ifdef __SIGRTMIN
    for (int sig = __SIGRTMIN; sig < SIGRTMIN; ++sig) out.push_back(sig);
#endif
    return out;
}

void expect_terminal_back(PtyProgram& p) {
    EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
    std::string out = p.take_output();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "left the alternate screen";
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "cursor shown again";
}

}  // namespace

TEST_F(Lifecycle, EverySignalThatWouldEndItSavesFirst) {
    // The crash signals too, when another process sends them: nothing went wrong inside. And
    // the two the C library keeps for itself (32 and 33 with glibc), which nobody else should
    // send but anybody may.
    struct Case {
        int signal;
        bool queued;  // sigqueue() with a value rather than kill()
    };
    std::vector<Case> cases;
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT,
                    SIGQUIT, SIGRTMIN, high_realtime_signal(), SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                    SIGABRT, SIGTRAP, SIGSYS})
        cases.push_back({sig, false});
    for (int sig : library_signals()) cases.push_back({sig, false});
    for (int sig : {SIGTERM, SIGSEGV, SIGABRT}) cases.push_back({sig, true});
    PtyOptions o;
    o.limits = {{RLIMIT_CORE, 0}};  // the crash signals' default would leave a core file
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + " " + strsignal(c.signal) + (c.queued ? ", queued" : ""));
        std::filesystem::remove(dir + "/quorvel.rem");
        PtyProgram p(dir + "/quorvel", dir, o);
        start_and_change(p);
        if (c.queued)
            ASSERT_EQ(sigqueue(p.pid, c.signal, sigval{7}), 0) << strerror(errno);
        else
            ASSERT_EQ(kill(p.pid, c.signal), 0) << strerror(errno);
        ASSERT_TRUE(p.wait_exit());
        expect_ended_by(p, c.signal);
        expect_terminal_back(p);
        EXPECT_EQ(saved_fu(), 10001.0_ext);
    }
}

TEST_F(Lifecycle, ARealFaultGivesTheTerminalBackButSavesNothing) {
    // The processor's own SIGSEGV: the program, stopped in its key loop, is sent on at an
    // address where nothing is mapped. What it has in memory is not to be trusted then.
    PtyOptions o;
    o.limits = {{RLIMIT_CORE, 0}};
    std::filesystem::remove(dir + "/quorvel.rem");
    PtyProgram p(dir + "/quorvel", dir, o);
    start_and_change(p);
    p.wait_quiet();
    const std::string fault = support::jump_to_unmapped_address(p.pid);
    if (fault == support::no_ptrace) GTEST_SKIP() << fault;
    ASSERT_EQ(fault, "");
    ASSERT_TRUE(p.wait_exit());
    expect_ended_by(p, SIGSEGV);
    expect_terminal_back(p);
    EXPECT_FALSE(std::filesystem::exists(dir + "/quorvel.rem")) << "saved after a fault";
}

TEST_F(Lifecycle, ASignalIgnoredAtStartStaysIgnored) {
    PtyOptions o;
    o.ignored_signals = {SIGINT, SIGUSR1, SIGTERM};
    PtyProgram p(dir + "/quorvel", dir, o);
    start_and_change(p);
    for (int sig : o.ignored_signals) kill(p.pid, sig);
    EXPECT_FALSE(p.wait_exit(300)) << "an ignored signal ended the program";
    // Still at work: a key is still taken, and ESC still leads out.
    p.take_output();
    p.send("\x1bOA");
    EXPECT_TRUE(p.wait_for(""));
    p.send("\x1b");
    ASSERT_TRUE(p.wait_exit());
    ASSERT_TRUE(WIFEXITED(p.status));
    EXPECT_EQ(WEXITSTATUS(p.status), 0);
    EXPECT_EQ(saved_fu(), 10002.0_ext);
}

TEST_F(Lifecycle, SigpipeAndSigxfszAreIgnored) {
    // A failed write says so through its error instead.
    PtyProgram p(dir + "/quorvel", dir);
    start_and_change(p);
    kill(p.pid, SIGPIPE);
    kill(p.pid, SIGXFSZ);
    EXPECT_FALSE(p.wait_exit(300)) << "the signal ended the program";
    p.send("\x1b");
    ASSERT_TRUE(p.wait_exit());
    ASSERT_TRUE(WIFEXITED(p.status));
    EXPECT_EQ(WEXITSTATUS(p.status), 0);
    EXPECT_EQ(saved_fu(), 10001.0_ext);
}

TEST_F(Lifecycle, ASignalAroundTheSaveStillEndsTheProgramByIt) {
    // ESC, then the program is stopped a moment later: before it has read the key (ESC alone
    // is known after 25 ms), in the middle of the save or after it. A SIGTERM comes while it stands still and is taken the
    // moment it goes on; wherever that is, the program ends by it, with the values saved.
    std::mt19937 random(7);
    int caught = 0;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        std::filesystem::remove(dir + "/quorvel.rem");
        PtyProgram p(dir + "/quorvel", dir);
        start_and_change(p);
        p.send("\x1b");
        usleep(std::uniform_int_distribution<useconds_t>(20000, 30000)(random));
        if (!p.stop()) continue;  // it was out already
        ++caught;
        kill(p.pid, SIGTERM);
        kill(p.pid, SIGCONT);
        ASSERT_TRUE(p.wait_exit());
        expect_ended_by(p, SIGTERM);
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
        EXPECT_EQ(saved_fu(), 10001.0_ext);
    }
    EXPECT_GT(caught, 10) << "the program was rarely caught before its end";
}

TEST_F(Lifecycle, ASigtermAtStartUpLeavesTheTerminalAsItWas) {
    std::mt19937 random(11);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        PtyProgram p(dir + "/quorvel", dir);
        usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        kill(p.pid, SIGTERM);
        ASSERT_TRUE(p.wait_exit());
        expect_ended_by(p, SIGTERM);
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
    }
}

// A file size limit below the settings file's size: the write fails (SIGXFSZ is ignored, so
// it reports EFBIG instead of killing the program).
class FailedSave : public Lifecycle {
protected:
    void SetUp() override {
        Lifecycle::SetUp();
        // The values of an earlier run, which a failed save must leave whole.
        PtyProgram first(dir + "/quorvel", dir);
        start_and_change(first, main_screen_text);
        first.send("\x1b");
        ASSERT_TRUE(first.wait_exit());
        old_file = saved_bytes();
        ASSERT_EQ(old_file.size(), 146u);
        options.limits = {{RLIMIT_FSIZE, 100}};
    }
    std::string old_file;
    PtyOptions options;
};

TEST_F(FailedSave, AFileSizeLimitGivesTheMessageAndLeavesTheOldFileWhole) {
    PtyProgram p(dir + "/quorvel", dir, options);
    start_and_change(p, main_screen_text);
    p.send("\x1b");
    ASSERT_TRUE(p.wait_for(save_failed));
    auto shown = Clock::now();
    ASSERT_TRUE(p.wait_exit(8000));
    EXPECT_GE(Clock::now() - shown, std::chrono::milliseconds(4500)) << "the message stays 5 s";
    ASSERT_TRUE(WIFEXITED(p.status)) << "exit status " << p.status;
    EXPECT_EQ(WEXITSTATUS(p.status), 3);
    EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
    EXPECT_EQ(saved_bytes(), old_file);
    // After the terminal is given back (the alternate screen left), one line names the path
    // and the reason.
    const std::string out = p.take_output();
    const std::string line = "quorvel: " + dir + "/quorvel.rem: " + std::strerror(EFBIG) +
                             ": the values were not saved\r\n";
    const std::size_t at = out.find(line), left = out.rfind("\x1b[?1049l");
    ASSERT_NE(at, std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    EXPECT_TRUE(left != std::string::npos && left < at);
    EXPECT_EQ(out.find("quorvel:"), at) << "one line only";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "quorvel" || entry.path().filename() == "quorvel.rem")
            << entry.path() << " left behind";
}

TEST(FailedSaveLine, SpellsOutWhatThePathWouldMakeTheTerminalDo) {
    // The program's directory, and so the path of its settings, holds a window title, CSI as
    // an 8-bit byte and as UTF-8 (both C1), and a right-to-left override and an isolate.
    support::TempDir tmp("quorvel-life");
    const std::string name =
        "a\033]0;x\a"
        "b\x9b"
        "2J"
        "c\xc2\x9b"
        "2J"
        "d\xe2\x80\xae"
        "e\xe2\x81\xa6"
        "f";
    const std::string dir = tmp.path().string() + "/" + name;
    std::filesystem::create_directory(dir);
    std::filesystem::copy_file(QUORVEL_BINARY, dir + "/quorvel");
    PtyOptions o;
    o.limits = {{RLIMIT_FSIZE, 100}};
    PtyProgram p(dir + "/quorvel", dir, o);
    ASSERT_TRUE(p.wait_for("-Weiter im Programm"));
    p.send("\x1b");
    ASSERT_TRUE(p.wait_for(save_failed));
    kill(p.pid, SIGTERM);  // the message need not stand its 5 s
    ASSERT_TRUE(p.wait_exit());
    const std::string spelled = "a\\033]0;x\\ab\\x9b2Jc\\xc2\\x9b2Jd\\xe2\\x80\\xaee\\xe2\\x81\\xa6f";
    const std::string line = "quorvel: " + tmp.path().string() + "/" + spelled + "/quorvel.rem: " +
                             std::strerror(EFBIG) + ": the values were not saved\r\n";
    const std::string out = p.take_output();
    EXPECT_NE(out.find(line), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
}

TEST_F(FailedSave, ATerminatingSignalEndsTheMessagePauseAtOnce) {
    for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        PtyProgram p(dir + "/quorvel", dir, options);
        start_and_change(p, main_screen_text);
        p.send("\x1b");
        ASSERT_TRUE(p.wait_for(save_failed));
        kill(p.pid, sig);
        ASSERT_TRUE(p.wait_exit(1000)) << "still in the pause";
        expect_ended_by(p, sig);
        EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
        EXPECT_EQ(saved_bytes(), old_file);
    }
}

TEST_F(Lifecycle, WithTooFewDescriptorsTheTerminalIsLeftAsItWas) {
    if (address_sanitizer) GTEST_SKIP() << "the sanitizers probe memory through a pipe of their own";
    // 0-2 and the descriptor ncurses writes to, then one for waking the key loop on a signal,
    // one to read the terminal description (and later the settings), two for the pipe ncurses'
    // output takes. Without the terminal description the program refuses; without the pipe
    // its output goes to the terminal directly.
    struct Case {
        rlim_t descriptors;
        bool runs;
    } cases[] = {{4, false}, {5, false}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptors);
        PtyOptions o;
        o.limits = {{RLIMIT_NOFILE, c.descriptors}};
        PtyProgram p(dir + "/quorvel", dir, o);
        if (c.runs) {
            ASSERT_TRUE(p.wait_for("-Weiter im Programm"));
            p.wait_quiet();
            p.take_output();
            kill(p.pid, SIGTERM);
            ASSERT_TRUE(p.wait_exit());
            expect_ended_by(p, SIGTERM);
            expect_terminal_back(p);
        } else {
            ASSERT_TRUE(p.wait_exit());
            ASSERT_TRUE(WIFEXITED(p.status));
            EXPECT_EQ(WEXITSTATUS(p.status), 1);
            EXPECT_TRUE(same_modes(p.modes(), p.modes_at_start));
            EXPECT_EQ(p.take_output().find('\x1b'), std::string::npos) << "the terminal was changed";
        }
    }
}
