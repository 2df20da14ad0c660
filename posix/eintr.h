// System calls that a caught signal may interrupt, and whole writes made of them. Header only,
// for every part of the program that reads or writes a descriptor.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

// Writes all of `size` bytes, however many writes that takes: 0, or the error that stopped it
// (EIO where a write took nothing and gave no reason).
inline int write_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = retry_on_eintr([&] { return ::write(fd, bytes + done, size - done); });
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace posix
