// System calls that a caught signal may interrupt. Header only, for every library that makes
// such calls (the console, the settings file, the program's last line on standard error).
#pragma once

#include <cerrno>

namespace posix {

// Runs a read, write or similar call again for as long as a signal interrupts it.
template <class Call>
auto retry_on_eintr(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace posix
