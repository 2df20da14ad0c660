/*
 * Spells control and non-ASCII bytes out visibly.
 */
#include "escape.h"

namespace support {

std::string escaped(const std::string& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that bytes from 0x80 up pass the range test and their halves index hex within
    // 0-15.
    for (unsigned char b : bytes) {
        if (b == 0x1b) {
            out += "\\e";
        } else if (b < 0x20 || b >= 0x7f) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace support
