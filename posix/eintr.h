// System calls that a caught signal may interrupt or a descriptor that does not block may turn
// away, and whole writes made of them. Header only, for every part of the program that reads or
// writes a descriptor.
#pragma once

#include <poll.h>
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

// The same for a read or write of `fd` that may find it not ready: where the descriptor does
// not block (O_NONBLOCK, which any program sharing it may have set), it is waited for until it
// is ready for `events` (POLLIN, POLLOUT), as a blocking one would be.
template <class Call>
auto retry_until_ready(int fd, short events, Call call) {
    for (;;) {
        const auto result = retry_on_eintr(call);
        if (result >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return result;
        pollfd p{fd, events, 0};
        if (retry_on_eintr([&] { return ::poll(&p, 1, -1); }) < 0) return result;
    }
}

// Writes all of `size` bytes, however many writes that takes: 0, or the error that stopped it
// (EIO where a write took nothing and gave no reason). With `wait`, a descriptor that does not
// block is waited for when full (see retry_until_ready); without it, that is EAGAIN.
inline int write_all(int fd, const void* data, std::size_t size, bool wait = false) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const auto write_rest = [&] { return ::write(fd, bytes + done, size - done); };
        const ssize_t n = wait ? retry_until_ready(fd, POLLOUT, write_rest) : retry_on_eintr(write_rest);
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Up to `size` bytes into `buf`, however many calls of `read(at, left)` that takes, each asked
// for the rest and run again after a signal: the number of bytes, fewer only where a call
// gave nothing or failed.
template <class Read>
std::size_t read_up_to(void* buf, std::size_t size, Read read) {
    unsigned char* bytes = static_cast<unsigned char*>(buf);
    std::size_t got = 0;
    while (got < size) {
        const auto n = retry_on_eintr([&] { return read(bytes + got, size - got); });
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// The same with read(2) from `fd`: fewer only at the end of the file or on an error.
inline std::size_t read_up_to(int fd, void* buf, std::size_t size) {
    return read_up_to(buf, size, [fd](void* at, std::size_t left) { return ::read(fd, at, left); });
}

}  // namespace posix
