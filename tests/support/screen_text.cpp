#include "support/screen_text.h"

namespace support {

std::string row_text(const console::Screen& s, int row, int from, int to) {
    std::string t;
    for (int col = from; col <= to; ++col) t += static_cast<char>(s.at(col, row).ch);
    return t;
}

}  // namespace support
