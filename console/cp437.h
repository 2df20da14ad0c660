// Code page 437: the PC character set every text of the program is written in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace console {

// The glyph of each code page 437 byte as a Unicode code point. Bytes 0-31 and 127 are the
// PC's picture glyphs, not control characters: the screen shows them, the terminal cannot.
inline constexpr std::array<char32_t, 256> cp437_glyphs = [] {
    std::array<char32_t, 256> t{};
    constexpr char32_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    constexpr char32_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    for (int i = 0; i < 32; ++i) t[i] = low[i];
    for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    t[127] = 0x2302;
    for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
    return t;
}();

// The code page 437 byte for a typed or written character: ASCII as itself, anything else by
// its glyph in the upper half; -1 where the code page has no such character.
constexpr int cp437_from_unicode(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    for (int i = 128; i < 256; ++i)
        if (cp437_glyphs[i] == u) return i;
    return -1;
}

// A UTF-8 string literal turned into code page 437 bytes at compile time, so the German texts
// read as themselves in the source. A character the code page lacks does not compile.
template <std::size_t N>
struct cp437_literal {
    char bytes[N]{};
    std::size_t size = 0;

    consteval cp437_literal(const char (&utf8)[N]) {
        std::size_t i = 0;
        while (i + 1 < N) {
            auto b = static_cast<unsigned char>(utf8[i]);
            char32_t u;
            if (b < 0x80) {
                u = b;
                i += 1;
            } else if ((b & 0xE0) == 0xC0) {
                u = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
                i += 2;
            } else if ((b & 0xF0) == 0xE0) {
                u = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                    (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
                i += 3;
            } else {
                throw "four-byte UTF-8 has no code page 437 character";
            }
            int c = cp437_from_unicode(u);
            if (c < 0) throw "character not in code page 437";
            bytes[size++] = static_cast<char>(c);
        }
        bytes[size] = '\0';
    }
};

// Appends a character below U+10000 to `out` in UTF-8.
inline void append_utf8_code(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Appends the glyph of a code page 437 byte to `out` in UTF-8 (every glyph lies below U+10000).
inline void append_utf8(std::string& out, std::uint8_t byte) { append_utf8_code(out, cp437_glyphs[byte]); }

}  // namespace console

// "Größe"_cp is the code page 437 text of the literal, NUL-terminated.
template <console::cp437_literal L>
consteval const char* operator""_cp() {
    return L.bytes;
}
