#include "sign_off.h"

#include "cp437.h"
#include "glyphs.h"

namespace console {
namespace {

bool blank_row(const Screen& screen, int row) {
    for (int col = 1; col <= Screen::cols; ++col) {
        std::uint8_t ch = screen.at(col, row).ch;
        if (ch != ' ' && ch != 0) return false;
    }
    return true;
}

}  // namespace

std::string sign_off_text(const Screen& screen, const GlyphTable& glyphs) {
    int last = screen.cursor_row();
    int first = 1;
    while (first < last && blank_row(screen, first)) ++first;
    std::string out;
    for (int row = first; row <= last; ++row) {
        std::string line;
        for (const ShownCell& cell : lay_out_row(screen, row, glyphs)) line += glyphs.text(cell);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (row == last && line.empty()) break;
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace console
