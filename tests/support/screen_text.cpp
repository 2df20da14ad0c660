/*
 * Writes text into a screen model byte by byte through put() and reads a row's cells back as
 * bytes, leaving their attributes out.
 */
#include "support/screen_text.h"

namespace support {

void print(console::Screen& s, std::string_view bytes) {
    for (const char c : bytes) s.put(static_cast<unsigned char>(c));
}

std::string row_text(const console::Screen& s, int row, int from, int to) {
    std::string t;
    for (int col = from; col <= to; ++col) t += static_cast<char>(s.at(col, row).ch);
    return t;
}

}  // namespace support
