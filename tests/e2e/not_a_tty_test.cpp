// Started without a terminal on standard input or output: one line on standard error, a
// failing exit status, nothing else written.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "quorvel_e2e.h"

namespace e2e {
namespace {

// Each of standard input and output is either a terminal (a pseudo-terminal's slave side) or not.
struct Wiring {
    bool stdin_tty;
    bool stdout_tty;
    const char* name;
};

void PrintTo(const Wiring& w, std::ostream* os) { *os << w.name; }

class NotATty : public QuorvelTest, public testing::WithParamInterface<Wiring> {};

TEST_P(NotATty, PrintsOneLineOnStderrAndFails) {
    const Wiring& w = GetParam();
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);

    ProcessOptions o;
    o.cwd = dir_.string();
    o.env = environment_without({"TERM", "LANG", "LC_ALL"});
    o.env.push_back("TERM=xterm-256color");
    o.env.push_back("LANG=C.UTF-8");
    if (w.stdin_tty) o.stdin_fd = slave;
    if (w.stdout_tty) o.stdout_fd = slave;
    ProcessResult r = run_process({"./quorvel"}, o);

    // What reached the terminal side; the slave is still open here, so nothing is lost.
    std::string on_tty;
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) on_tty.append(buf, static_cast<std::size_t>(n));
    close(slave);
    close(master);

    ASSERT_FALSE(r.timed_out) << "the program kept running";
    ASSERT_TRUE(r.exited()) << "ended by a signal, status " << r.status;
    EXPECT_NE(r.exit_code(), 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "stderr: " << r.err;
    EXPECT_GT(r.err.size(), 1u);
    EXPECT_TRUE(!r.err.empty() && r.err.back() == '\n');
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "escape sequences on stderr";
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(on_tty, "");
}

INSTANTIATE_TEST_SUITE_P(Wirings, NotATty,
                         testing::Values(Wiring{false, false, "NeitherIsATerminal"},
                                         Wiring{true, false, "OnlyInputIsATerminal"},
                                         Wiring{false, true, "OnlyOutputIsATerminal"}),
                         [](const testing::TestParamInfo<Wiring>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
