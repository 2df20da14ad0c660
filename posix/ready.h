// Reads and writes of a descriptor that may not block (O_NONBLOCK, which any program sharing it
// may have set): each waits until the descriptor is ready, as a blocking one would. The wait is
// poll(2) on POSIX (ready.cpp); on Windows, whose C library descriptors always block, there is
// nothing to wait for (windows/ready.cpp).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "eintr.h"

namespace posix {

enum class Readiness {
    input,
    output
};

// Returns once `fd` is ready for `what`; false where it cannot be waited for.
bool wait_until_ready(int fd, Readiness what);

// A read or write of `fd`, run again after a signal, and after a wait where it found `fd` not
// ready.
template <class Call>
auto retry_until_ready(int fd, Readiness what, Call call) {
    for (;;) {
        const auto result = retry_on_eintr(call);
        if (result >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return result;
        if (!wait_until_ready(fd, what)) return result;
    }
}

// write_all (eintr.h) waiting whenever `fd` is full.
inline int write_all_waiting(int fd, const void* data, std::size_t size) {
    return write_all_by(data, size, [fd](const char* at, std::size_t left) {
        return retry_until_ready(fd, Readiness::output, [&] { return ::write(fd, at, left); });
    });
}

}  // namespace posix
