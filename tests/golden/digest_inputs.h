// The inputs of the digest check: 16 blocks of 65536 deterministic values a key can reach
// (whole numbers within the key bounds) with a parameter key or none, the same on every
// machine, and the digest each block's figures and saved bytes fold into. Integer code only,
// so that nothing here depends on the machine's floating point; shared by tools/make_golden
// (the x87 writes the digests) and the digest test, digest_test.cpp (every machine recomputes
// them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace digest {

inline constexpr int blocks = 16;
inline constexpr int inputs_per_block = 65536;

// The scan codes of the eighteen parameter keys, in the order of the key table.
inline constexpr unsigned char key_codes[18] = {72, 73, 75, 77, 80, 81, 115, 116, 118,
                                                132, 141, 145, 152, 153, 155, 157, 160, 161};

struct Input {
    std::int32_t fu, fo, r;  // Hz, Hz, ohms
    unsigned char key;       // a scan code of key_codes, or 0 for none
};

// SplitMix64: a well-mixed 64-bit number for each counter value.
inline std::uint64_t mixed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// A whole number from 10 to top: small ones, uniform ones and ones spread evenly over the
// binary orders of magnitude, a quarter, a quarter and a half of the time.
inline std::int32_t reachable(std::uint64_t bits, std::int32_t top) {
    const std::uint64_t value = bits >> 8;
    std::int64_t x;
    switch (bits & 3) {
        case 0: x = 10 + static_cast<std::int64_t>(value % 191); break;
        case 1: x = 10 + static_cast<std::int64_t>(value % static_cast<std::uint64_t>(top - 9)); break;
        default: {
            const int order = 3 + static_cast<int>((bits >> 2) % 18);  // 8 to 2^21
            x = static_cast<std::int64_t>((value & ((std::uint64_t{1} << order) - 1)) | (std::uint64_t{1} << order));
        }
    }
    return static_cast<std::int32_t>(x < 10 ? 10 : (x > top ? top : x));
}

inline Input input(int block, int index) {
    const std::uint64_t n = (static_cast<std::uint64_t>(block) << 32 | static_cast<std::uint32_t>(index)) * 4;
    Input in;
    in.fu = reachable(mixed(n), 500000);
    in.fo = reachable(mixed(n + 1), 500000);
    in.r = reachable(mixed(n + 2), 1000000);
    const std::uint64_t k = mixed(n + 3);
    in.key = k % 4 == 0 ? 0 : key_codes[(k >> 2) % 18];
    return in;
}

// FNV-1a, 64 bits, over everything one block shows and saves.
class Digest {
public:
    void add(const unsigned char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3u;
    }
    void add(const std::string& text) {
        add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        const unsigned char end = '\t';
        add(&end, 1);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

}  // namespace digest
