// How fast the key decoder turns queued keys into codes: prints the time for 5,000 keys, once
// cold (the first run pays for the page faults and caches) and once warm, the figure the README
// quotes, and for a hundred times as many, read in 4 KiB pieces as the terminal loop reads them.
#include "console/keys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

double run(int keys, const char* label) {
    // The keys a held or pasted burst brings: modified cursor keys of each family, plain keys.
    const char* mix[] = {"\x1b[1;5A", "\x1bOb", "\x1b[5;3~", "\x1b\x1b[D",
                         "\x1b[6^", "a", "\xc3\xa4"};
    std::string bytes;
    for (int i = 0; i < keys; ++i) bytes += mix[i % 7];

    auto start = std::chrono::steady_clock::now();
    console::KeyDecoder d;
    long codes = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
        d.feed(p + at, std::min<std::size_t>(4096, bytes.size() - at));
        while (d.next() >= 0) ++codes;
    }
    auto took = std::chrono::steady_clock::now() - start;
    double ms = std::chrono::duration<double, std::milli>(took).count();
    std::printf("%-5s %7d keys, %8zu bytes, %7ld codes: %9.3f ms\n", label, keys, bytes.size(), codes,
                ms);
    return ms;
}

}  // namespace

int main() {
    run(5000, "cold");
    run(5000, "warm");
    run(500000, "warm");
}
