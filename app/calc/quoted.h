// What the user typed, as a message may show it: in double quotes, and with every byte that a
// terminal would act on instead of showing spelled out, so that an argument can neither move
// the cursor nor retitle the window of whoever reads the message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

namespace quoting {

// The length of the valid UTF-8 sequence at the start of `s`, or 0 for a byte that begins
// none (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF, cut short).
inline std::size_t utf8_sequence(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char b = byte(0);
    if (b < 0x80) return 1;
    std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 0;
    if (length == 0) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!continuation(i)) return 0;
    const unsigned char second = byte(1);
    if (b == 0xE0 && second < 0xA0) return 0;  // overlong
    if (b == 0xED && second > 0x9F) return 0;  // surrogates
    if (b == 0xF0 && second < 0x90) return 0;  // overlong
    if (b == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
    return length;
}

// The same for a printable character: 0 also for the C1 control characters U+0080 to U+009F,
// which a UTF-8 terminal obeys just as it obeys their 8-bit bytes, and for the bidirectional
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069), which reorder how
// the rest of the line reads.
inline std::size_t printable_sequence(std::string_view s) {
    const std::size_t length = utf8_sequence(s);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (length == 2 && byte(0) == 0xC2 && byte(1) < 0xA0) return 0;
    if (length == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE) return 0;
    if (length == 3 && byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) return 0;
    return length;
}

}  // namespace quoting

// The one rule for anything a message shows that the program did not write itself (what was
// typed, a path): as GNU tools quote in C style, a backslash and a double quote get a
// backslash, tab, newline and the other C escapes their letter, any other control byte its
// three octal digits (\033), and each byte of what is no printable UTF-8 its hex form (\x9b,
// \xc2\x9b, \xe2\x80\xae). Valid UTF-8 stays as it is, since the messages themselves are UTF-8.
// `put(const char* bytes, std::size_t size)` takes the text piece by piece: it may be a buffer
// of fixed size, for a message that must not allocate.
template <class Put>
void escape(std::string_view text, Put&& put) {
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const char* letter = nullptr;
        switch (b) {
            case '\\': letter = "\\\\"; break;
            case '"': letter = "\\\""; break;
            case '\a': letter = "\\a"; break;
            case '\b': letter = "\\b"; break;
            case '\t': letter = "\\t"; break;
            case '\n': letter = "\\n"; break;
            case '\v': letter = "\\v"; break;
            case '\f': letter = "\\f"; break;
            case '\r': letter = "\\r"; break;
            default: break;
        }
        if (letter) {
            put(letter, 2);
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            const char octal[4] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                                   static_cast<char>('0' + (b & 7))};
            put(octal, 4);
            ++i;
        } else if (std::size_t n = quoting::printable_sequence(text.substr(i))) {
            put(text.data() + i, n);
            i += n;
        } else {
            const char spelled[4] = {'\\', 'x', hex[b >> 4], hex[b & 0xF]};
            put(spelled, 4);
            ++i;
        }
    }
}

// `typed` between double quotes, escaped as escape() does.
inline std::string quoted(std::string_view typed) {
    std::string out = "\"";
    escape(typed, [&](const char* bytes, std::size_t size) { out.append(bytes, size); });
    out += '"';
    return out;
}

}  // namespace app
