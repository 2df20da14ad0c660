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
// which a UTF-8 terminal obeys just as it obeys their 8-bit bytes.
inline std::size_t printable_sequence(std::string_view s) {
    const std::size_t length = utf8_sequence(s);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    return length == 2 && byte(0) == 0xC2 && byte(1) < 0xA0 ? 0 : length;
}

}  // namespace quoting

// `typed` between double quotes, as GNU tools quote in C style: a backslash and a double quote
// get a backslash, tab, newline and the other C escapes their letter, any other control byte
// its three octal digits (\033), and a byte that is no printable UTF-8 its hex form (\x9b).
// Valid UTF-8 stays as it is, since the messages themselves are UTF-8.
inline std::string quoted(std::string_view typed) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < typed.size();) {
        const unsigned char b = static_cast<unsigned char>(typed[i]);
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
            out += letter;
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            out += '\\';
            out += static_cast<char>('0' + (b >> 6));
            out += static_cast<char>('0' + ((b >> 3) & 7));
            out += static_cast<char>('0' + (b & 7));
            ++i;
        } else if (std::size_t n = quoting::printable_sequence(typed.substr(i))) {
            out.append(typed.substr(i, n));
            i += n;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
            ++i;
        }
    }
    out += '"';
    return out;
}

}  // namespace app
