#include "streams.h"

#include <unistd.h>

#include <cerrno>

#include "posix/ready.h"

namespace calc {

namespace {

constexpr std::size_t read_size = 64 * 1024;

}  // namespace

bool LineReader::fill() {
    if (at_end_ || error_) return false;
    // What was returned already makes room first, so the buffer stays the size of the longest
    // line kept plus one read.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + read_size);
    const ssize_t n =
        posix::retry_until_ready(fd_, posix::Readiness::input, [&] { return ::read(fd_, &buffer_[old_size], read_size); });
    if (n <= 0) {
        buffer_.resize(old_size);
        if (n < 0) error_ = errno;
        else at_end_ = true;
        return false;
    }
    buffer_.resize(old_size + static_cast<std::size_t>(n));
    return true;
}

LineReader::Result LineReader::next(std::string_view& line) {
    std::size_t searched = start_;  // no newline before this
    for (;;) {
        const std::size_t newline = buffer_.find('\n', searched);
        if (newline != std::string::npos) {
            std::size_t end = newline;
            if (end > start_ && buffer_[end - 1] == '\r') --end;
            line = std::string_view(buffer_).substr(start_, end - start_);
            start_ = newline + 1;
            ++number_;
            return Result::line;
        }
        if (buffer_.size() - start_ > longest_line) {
            // Dropped up to its newline without keeping it.
            ++number_;
            buffer_.clear();
            start_ = 0;
            for (;;) {
                if (!fill()) return error_ ? Result::error : Result::too_long;
                const std::size_t nl = buffer_.find('\n');
                if (nl != std::string::npos) {
                    start_ = nl + 1;
                    return Result::too_long;
                }
                buffer_.clear();
            }
        }
        searched = buffer_.size();
        const std::size_t kept = start_;
        if (!fill()) {
            if (error_) return Result::error;
            if (buffer_.size() == start_) return Result::end;
            // The last line, without a newline.
            std::size_t end = buffer_.size();
            if (buffer_[end - 1] == '\r') --end;
            line = std::string_view(buffer_).substr(start_, end - start_);
            start_ = buffer_.size();
            ++number_;
            return Result::line;
        }
        searched -= kept;  // fill() moved the unread part to the front
    }
}

bool Output::flush() {
    if (fd_ < 0) return true;
    if (!error_) error_ = posix::write_all_waiting(fd_, pending_.data(), pending_.size());
    pending_.clear();
    return !error_;
}

}  // namespace calc
