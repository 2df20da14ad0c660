/*
 * Turns the screen down to the cursor row into text lines in a caller's buffer. The string version
 * allocates the full capacity first, lets write_sign_off() fill it and then cuts it to the length
 * returned.
 */
#include "sign_off.h"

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

std::size_t write_sign_off(const Screen& screen, const GlyphTable& glyphs, char* out) {
    int last = screen.cursor_row();
    int first = 1;
    while (first < last && blank_row(screen, first)) ++first;
    std::size_t size = 0;
    for (int row = first; row <= last; ++row) {
        // Trimming stops here, so a row of spaces shrinks to nothing: above the cursor row it
        // still gives an empty line.
        const std::size_t line_start = size;
        for (const ShownCell& cell : lay_out_row(screen, row, glyphs)) {
            const std::string_view text = glyphs.text(cell);
            text.copy(out + size, text.size());
            size += text.size();
        }
        while (size > line_start && out[size - 1] == ' ') --size;
        if (row == last && size == line_start) break;
        out[size++] = '\n';
    }
    return size;
}

std::string sign_off_text(const Screen& screen, const GlyphTable& glyphs) {
    std::string out(sign_off_capacity, '\0');
    out.resize(write_sign_off(screen, glyphs, out.data()));
    return out;
}

}  // namespace console
