#include "reserved_signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__linux__) && defined(__SIGRTMIN) && \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__))
#include <sys/syscall.h>
#define QUORVEL_RESERVED_SIGNALS 1
#endif

namespace console::reserved {

#ifdef QUORVEL_RESERVED_SIGNALS

namespace {

// The kernel's own struct sigaction on these machines, which all have a return path field.
struct KernelAction {
    void* handler;
    unsigned long flags;
    void (*restorer)();
    std::uint64_t mask;
};
constexpr unsigned long restorer_flag = 0x04000000;  // SA_RESTORER, the same on all four

// The way back from a handler as the C library set it up for one of the program's own (the
// write timer's SIGALRM, installed before any reserved signal).
bool library_return_path(KernelAction& out) {
    KernelAction k{};
    if (syscall(SYS_rt_sigaction, SIGALRM, nullptr, &k, sizeof k.mask) != 0) return false;
    const auto handler = reinterpret_cast<void (*)(int)>(k.handler);
    if (handler == SIG_DFL || handler == SIG_IGN) return false;
    out = k;
    return true;
}

}  // namespace

bool is_reserved(int signo) { return signo >= __SIGRTMIN && signo < SIGRTMIN; }

int set_action(int signo, const struct sigaction* act, struct sigaction* old) {
    if (!is_reserved(signo)) return sigaction(signo, act, old);
    KernelAction now{}, want{};
    if (act) {
        // Only a handler needs the way back from it.
        bool handler = (act->sa_flags & SA_SIGINFO) ||
                       (act->sa_handler != SIG_DFL && act->sa_handler != SIG_IGN);
        if (handler && !library_return_path(want)) {
            errno = EINVAL;
            return -1;
        }
        want.handler = (act->sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(act->sa_sigaction)
                                                    : reinterpret_cast<void*>(act->sa_handler);
        want.flags = static_cast<unsigned long>(act->sa_flags) | (want.flags & restorer_flag);
        if (!(want.flags & restorer_flag)) want.restorer = nullptr;
        std::memcpy(&want.mask, &act->sa_mask, sizeof want.mask);
    }
    if (syscall(SYS_rt_sigaction, signo, act ? &want : nullptr, old ? &now : nullptr, sizeof now.mask) != 0)
        return -1;
    if (old) {
        std::memset(old, 0, sizeof *old);
        old->sa_flags = static_cast<int>(now.flags & ~restorer_flag);
        if (now.flags & SA_SIGINFO)
            old->sa_sigaction = reinterpret_cast<void (*)(int, siginfo_t*, void*)>(now.handler);
        else
            old->sa_handler = reinterpret_cast<void (*)(int)>(now.handler);
        std::memcpy(&old->sa_mask, &now.mask, sizeof now.mask);
    }
    return 0;
}

#else

bool is_reserved(int) { return false; }

int set_action(int signo, const struct sigaction* act, struct sigaction* old) {
    return sigaction(signo, act, old);
}

#endif

}  // namespace console::reserved
