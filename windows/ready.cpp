// The C library's descriptors on Windows always block: a read or write never turns one away
// for want of readiness, so nothing is waited for.
#include "posix/ready.h"

namespace posix {

bool wait_until_ready(int, Readiness) { return false; }

}  // namespace posix
