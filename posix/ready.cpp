/*
 * Sleeps in poll(2) on one descriptor.
 */
#include "ready.h"

#include <poll.h>

#include "eintr.h"

namespace posix {

bool wait_until_ready(int fd, Readiness what) {
    pollfd p{fd, static_cast<short>(what == Readiness::input ? POLLIN : POLLOUT), 0};
    // No timeout; POLLERR or POLLHUP also gives true, so the caller's retry meets the error.
    return retry_on_eintr([&] { return ::poll(&p, 1, -1); }) >= 0;
}

}  // namespace posix
