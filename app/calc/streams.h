// Standard input line by line and standard output in large writes, both in memory that does not
// grow with the number of lines: a million designs pass through the same two buffers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

// Lines of a file descriptor, each without its LF (and without the CR of a CR LF); a last line
// without a newline is a line too. A descriptor that does not block is waited for.
class LineReader {
public:
    // A line longer than this is not kept: its bytes are read and dropped up to its end.
    static constexpr std::size_t longest_line = std::size_t{16} << 20;

    explicit LineReader(int fd) : fd_(fd) {}

    enum class Result {
        line,
        too_long,
        end,
        error
    };
    // The next line into `line` (valid until the next call); at `error`, error() is the errno.
    Result next(std::string_view& line);
    int error() const { return error_; }
    // The number of the line last returned, from 1.
    long long line_number() const { return number_; }

private:
    bool fill();  // reads more into the buffer; false at end of file or on error

    int fd_;
    std::string buffer_;  // read but not yet returned: [start_, buffer_.size())
    std::size_t start_ = 0;
    long long number_ = 0;
    int error_ = 0;
    bool at_end_ = false;
};

// Text for a file descriptor, collected and written in large pieces (waiting for one that does
// not block, as for a blocking one). After the first failed
// write nothing more is written, and failed() says so with the errno. Without a descriptor
// (-1) nothing is written and text() keeps all of it.
class Output {
public:
    explicit Output(int fd = -1) : fd_(fd) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Where the text is collected; flush_if_full() after each piece.
    std::string& text() { return pending_; }
    void flush_if_full() {
        if (pending_.size() >= chunk) flush();
    }
    // Everything collected so far out; false once any write failed.
    bool flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    static constexpr std::size_t chunk = 64 * 1024;
    int fd_;
    std::string pending_;
    int error_ = 0;
};

}  // namespace calc
