// The console's name for the one retry loop (posix/eintr.h).
#pragma once

#include "posix/eintr.h"

namespace console {

using posix::retry_on_eintr;

}  // namespace console
