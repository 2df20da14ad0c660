// The settings loader on any file contents. A file it loads gives three values the screen can
// show, exactly the bits the file holds; a file it refuses leaves the values as they were; it
// never writes the file. The input is the whole file, written to one temporary file per process.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "scratch_file.h"
#include "settings/bounds.h"
#include "settings/value_bytes.h"
#include "settings/file.h"
#include "settings/layout.h"
#include "tests/support/literal.h"
#include "tests/support/settings_at_path.h"

using settings::decode_extended;
using settings::encode_extended;
using settings::ExtendedBytes;

namespace {

void write_file(const std::uint8_t* data, std::size_t size) {
    int fd = ::open(scratch_file().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::vector<std::uint8_t> read_file() {
    std::vector<std::uint8_t> out;
    int fd = ::open(scratch_file().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    unsigned char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    ::close(fd);
    return out;
}

ExtendedBytes bytes_at(const std::uint8_t* data, std::size_t i) {
    ExtendedBytes b;
    std::memcpy(b.data(), data + 10 * i, b.size());
    return b;
}

bool same_bits(extended::Real a, extended::Real b) { return encode_extended(a) == encode_extended(b); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_scratch_file("fuzz_settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_file(data, size);

    // Markers that no loadable file holds.
    const extended::Real before[3] = {-1.0_ext, 0.0_ext, 1e4000_ext};
    extended::Real v[3] = {before[0], before[1], before[2]};
    bool loaded = support::load_from(scratch_file(), v[0], v[1], v[2]);

    // What the file holds decides, not how it is read.
    bool loadable = size >= settings::values_size;
    for (std::size_t i = 0; loadable && i < 3; ++i) {
        ExtendedBytes b = bytes_at(data, i);
        loadable = !settings::decode_extended(b).is_invalid_encoding() && settings::showable(settings::decode_extended(b));
    }
    CHECK(loaded == loadable);

    for (std::size_t i = 0; i < 3; ++i) {
        if (loaded) {
            CHECK(!v[i].is_nan() && !v[i].is_infinite());
            CHECK(v[i] >= settings::value_min && v[i] <= settings::value_max);
            // The value is the file's bits, and they survive the next save.
            CHECK(encode_extended(v[i]) == bytes_at(data, i));
            CHECK(same_bits(decode_extended(encode_extended(v[i])), v[i]));
        } else {
            CHECK(same_bits(v[i], before[i]));
        }
    }

    // Any ten bytes come back from the codec as they went in, whatever they encode.
    for (std::size_t i = 0; 10 * (i + 1) <= size && i < 3; ++i) {
        ExtendedBytes b = bytes_at(data, i);
        CHECK(encode_extended(decode_extended(b)) == b);
    }

    CHECK(read_file() == std::vector<std::uint8_t>(data, data + size));
    return 0;
}
