// System calls that a caught signal may interrupt, and whole writes made of them. Header only,
// for every part of the program that reads or writes a descriptor; the wait for one that does
// not block is in ready.h.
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

// Writes all of `size` bytes, however many calls of `write(at, left)` that takes, each asked
// for the rest and run again after a signal: 0, or the error that stopped it (EIO where a call
// took nothing and gave no reason).
template <class Write>
int write_all_by(const void* data, std::size_t size, Write write) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const auto n = retry_on_eintr([&] { return write(bytes + done, size - done); });
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The same with write(2) to `fd`; one that does not block and is full gives EAGAIN (ready.h
// waits instead).
inline int write_all(int fd, const void* data, std::size_t size) {
    return write_all_by(data, size, [fd](const char* at, std::size_t left) { return ::write(fd, at, left); });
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
