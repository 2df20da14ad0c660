// What does not hold here: a few things of the real kernel under qemu's user-mode emulation
// (the aarch64 tests on an x86 machine), and a few of a plain build under AddressSanitizer.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace support {

// Whether this process can send itself `sig`: tried with the signal blocked, then taken back.
// Sent to this thread alone: sent to the process, another thread that does not block it
// would take it, and its default action ends the process.
inline bool can_send_to_self(int sig) {
    sigset_t one, old;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_BLOCK, &one, &old);
    const bool sent = pthread_kill(pthread_self(), sig) == 0;
    if (sent) {
        const timespec now{0, 0};
        sigtimedwait(&one, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return sent;
}

// qemu keeps the two highest real-time signals for itself and refuses to send them (EINVAL).
inline bool under_user_mode_emulation() { return !can_send_to_self(SIGRTMAX); }

// Built with AddressSanitizer (GCC says so with a macro, Clang with __has_feature), which
// reserves terabytes of address space and probes memory through a pipe of its own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_sanitizer = true;
#else
inline constexpr bool address_sanitizer = false;
#endif
#else
inline constexpr bool address_sanitizer = false;
#endif

}  // namespace support
