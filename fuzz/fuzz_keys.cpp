// The key decoder on any terminal input, arriving in any pieces. Whatever comes in, only what the
// PC keyboard gives comes out: bytes, and a 0 only with its scan code right behind it. A flush
// leaves nothing waiting, and how the input happens to be split across reads changes nothing.
//
// The first three bytes choose how the rest is fed:
//   [0] bit 0: with a terminfo entry's own sequences; bit 1: Latin-1 instead of UTF-8;
//       bit 2: a Linux console shift state, bits 3-7 its value (31 for none)
//   [1] the sizes of the pieces, 2 bits each, used in turn: 1, 2, 3 or 8 bytes
//   [2] after which pieces (bit i for piece i, i modulo 8) the wait runs out while bytes wait
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "check.h"
#include "console/keys.h"

using console::ExtKey;
using console::KeyDecoder;
using console::KeySequence;
using console::mod_alt;
using console::mod_ctrl;
using console::mod_shift;

namespace {

constexpr unsigned char esc = 0x1b;

// Entries as terminfo lists them: xterm's, the Linux console's, and older terminals whose keys
// clash with the built-in meanings (vt52's cursor keys are Alt+letter elsewhere, cons25's F1 is
// the start of an X10 mouse report).
const std::vector<KeySequence>& listed() {
    // clang-format off
    static const std::vector<KeySequence> entries = {
        {"\x1bOA", ExtKey::up},        {"\x1bOB", ExtKey::down},
        {"\x1bOH", ExtKey::home},      {"\x1b[2~", ExtKey::ins},
        {"\x1b[3;5~", ExtKey::del, mod_ctrl}, {"\x1b[1;2A", ExtKey::up, mod_shift},
        {"\x1b[1;3D", ExtKey::left, mod_alt}, {"\x1b[[A", ExtKey::f1},
        {"\x1b[Z", ExtKey::shift_tab}, {"\x1b" "A", ExtKey::up},
        {"\x1b" "D", ExtKey::left},    {"\x1b[M", ExtKey::f1},
        {"\x1b[N", ExtKey::f2},        {"\x1b[11~", ExtKey::f1},
    };
    // clang-format on
    return entries;
}

struct Options {
    bool listed = false;
    bool utf8 = true;
    bool shift = false;
    int shift_state = -1;
    unsigned char sizes = 0;
    unsigned char flushes = 0;
};

int shift_state_now = -1;

// One decoder per kind and use, made once: a terminfo table is a copy of the built-in one, too
// slow to make for each input. Reusing them is sound because each input is checked to leave its
// decoders as new (nothing waiting, nothing to take).
KeyDecoder& decoder(const Options& o, int use) {
    static KeyDecoder decoders[2][2][3] = {
        {{KeyDecoder({}, true), KeyDecoder({}, true), KeyDecoder({}, true)},
         {KeyDecoder({}, false), KeyDecoder({}, false), KeyDecoder({}, false)}},
        {{KeyDecoder(listed(), true), KeyDecoder(listed(), true), KeyDecoder(listed(), true)},
         {KeyDecoder(listed(), false), KeyDecoder(listed(), false), KeyDecoder(listed(), false)}},
    };
    KeyDecoder& d = decoders[o.listed][!o.utf8][use];
    if (o.shift)
        d.set_shift_state([] { return shift_state_now; });
    else
        d.set_shift_state(nullptr);
    return d;
}

std::size_t piece_size(const Options& o, std::size_t i) {
    static constexpr std::size_t sizes[] = {1, 2, 3, 8};
    return sizes[(o.sizes >> (2 * (i % 4))) & 3];
}

// Takes what the decoder has ready, checking each code as the application would read it.
void take(KeyDecoder& d, std::vector<int>& out) {
    for (int c; (c = d.next()) >= 0;) {
        CHECK(c <= 255);
        out.push_back(c);
        if (c == 0) {
            // The scan code comes with its 0, never in a later read.
            int scan = d.next();
            CHECK(scan > 0 && scan <= 255);
            out.push_back(scan);
        }
    }
}

// The wait runs out with nothing more to come: nothing may stay behind.
void flush(KeyDecoder& d, std::vector<int>& out) {
    d.flush_pending();
    CHECK(!d.waiting());
    take(d, out);
    CHECK(d.next() == -1);
    CHECK(!d.waiting());
}

// Feeds the input in the chosen pieces; with `timeouts` the wait runs out where the input says.
std::vector<int> decode(KeyDecoder& d, const Options& o, const unsigned char* s, std::size_t n,
                        bool timeouts) {
    std::vector<int> out;
    for (std::size_t at = 0, i = 0; at < n; ++i) {
        std::size_t len = piece_size(o, i);
        if (len > n - at) len = n - at;
        d.feed(s + at, len);
        at += len;
        take(d, out);
        if (timeouts && d.waiting() && ((o.flushes >> (i % 8)) & 1)) flush(d, out);
    }
    flush(d, out);
    return out;
}

// After any input a decoder must be as new: an ESC on its own waits, then is ESC.
void lone_esc(KeyDecoder& d) {
    d.feed(&esc, 1);
    CHECK(d.waiting());
    CHECK(d.next() == -1);
    std::vector<int> out;
    flush(d, out);
    CHECK(out == std::vector<int>{27});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsigned char head[3] = {};
    std::size_t skip = size < 3 ? size : 3;
    for (std::size_t i = 0; i < skip; ++i) head[i] = data[i];
    const unsigned char* s = data + skip;
    std::size_t n = size - skip;

    Options o;
    o.listed = head[0] & 1;
    o.utf8 = !(head[0] & 2);
    o.shift = head[0] & 4;
    o.shift_state = (head[0] >> 3) == 31 ? -1 : head[0] >> 3;
    o.sizes = head[1];
    o.flushes = head[2];
    shift_state_now = o.shift_state;

    // All at once, as one read.
    KeyDecoder& whole = decoder(o, 0);
    whole.feed(s, n);
    std::vector<int> expected;
    take(whole, expected);
    flush(whole, expected);
    lone_esc(whole);

    // In pieces, each arriving within the wait: the same codes.
    KeyDecoder& pieces = decoder(o, 1);
    CHECK(decode(pieces, o, s, n, false) == expected);
    lone_esc(pieces);

    // In pieces with the wait running out between some: other codes maybe, but sound ones.
    if (o.flushes != 0) {
        KeyDecoder& late = decoder(o, 2);
        decode(late, o, s, n, true);
        lone_esc(late);
    }
    return 0;
}
