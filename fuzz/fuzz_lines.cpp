// The line reader of `--calc -` on any input: what it returns, line by line through its 64 KiB
// reads, is what splitting the whole input at once gives (each line without its LF and the CR
// before it; a last line without a newline is a line too). The input is a short description of
// a longer stream, so that lines and line ends can lie anywhere around the reads' boundaries:
// the byte 0xFF and the two after it (high, low) stand for that many 'x', any other byte for
// itself. The stream is written to one temporary file per process, read as standard input is.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/calc/streams.h"
#include "check.h"
#include "scratch_file.h"

namespace {

// Far beyond two reads, far below the longest line kept.
constexpr std::size_t longest_stream = std::size_t{1} << 20;

std::string stream_of(const std::uint8_t* data, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size && out.size() < longest_stream; ++i) {
        if (data[i] != 0xFF || i + 2 >= size) {
            out += static_cast<char>(data[i]);
            continue;
        }
        out.append((std::size_t{data[i + 1]} << 8) | data[i + 2], 'x');
        i += 2;
    }
    return out;
}

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> lines;
    while (!s.empty()) {
        const std::size_t newline = s.find('\n');
        std::string_view line = s.substr(0, newline);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        s.remove_prefix(newline == std::string_view::npos ? s.size() : newline + 1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_scratch_file("fuzz_lines");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string stream = stream_of(data, size);
    int fd = ::open(scratch_file().c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    CHECK(fd >= 0);
    for (std::size_t done = 0; done < stream.size();) {
        const ssize_t n = ::write(fd, stream.data() + done, stream.size() - done);
        CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    CHECK(::lseek(fd, 0, SEEK_SET) == 0);

    const std::vector<std::string_view> expected = split(stream);
    calc::LineReader reader(fd);
    std::string_view line;
    std::size_t count = 0;
    for (calc::LineReader::Result got; (got = reader.next(line)) != calc::LineReader::Result::end; ++count) {
        CHECK(got == calc::LineReader::Result::line);
        CHECK(count < expected.size());
        CHECK(line == expected[count]);
        CHECK(reader.line_number() == static_cast<long long>(count + 1));
    }
    CHECK(count == expected.size());
    ::close(fd);
    return 0;
}
