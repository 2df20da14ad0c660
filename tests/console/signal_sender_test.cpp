// Which crash signals another process sent (the program saves and ends as on SIGTERM) and
// which a fault of the program's own raised (nothing is saved).
#include <gtest/gtest.h>
#include <signal.h>

#include "console/signals.h"

namespace {

constexpr pid_t self = 4242;
constexpr pid_t other = 977;

struct Case {
    const char* what;
    int code;
    pid_t sender;
    bool sent;
};

TEST(SignalSender, OnlyAnotherProcessCountsAsSent) {
    const Case cases[] = {
        {"kill() from another process", SI_USER, other, true},
        {"sigqueue() from another process", SI_QUEUE, other, true},
        {"tgkill() from another process", SI_TKILL, other, true},
        {"abort() or raise() in the program itself", SI_TKILL, self, false},
        {"kill() by the program itself", SI_USER, self, false},
        {"a sender out of sight (another pid namespace, no queue entry)", SI_USER, 0, false},
        {"a segmentation fault", SEGV_MAPERR, other, false},
        {"a protection fault", SEGV_ACCERR, 0, false},
        {"a bus error", BUS_ADRERR, 0, false},
        {"a division by zero", FPE_INTDIV, 0, false},
        {"an illegal instruction", ILL_ILLOPC, 0, false},
        {"the kernel itself", SI_KERNEL, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        siginfo_t info{};
        info.si_signo = SIGSEGV;
        info.si_code = c.code;
        info.si_pid = c.sender;
        EXPECT_EQ(console::signals::sent_by_another_process(info, self), c.sent);
    }
}

}  // namespace
