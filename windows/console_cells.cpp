/*
 * Looks the character up in the code page 437 table and masks the attribute: 0x9F becomes 0x1F.
 */
#include "console_cells.h"

#include "console/cp437.h"

namespace win {

namespace {
constexpr unsigned blink_bit = 0x80;
}

CHAR_INFO console_cell(console::Cell cell) {
    CHAR_INFO c{};
    c.Char.UnicodeChar = static_cast<WCHAR>(console::cp437_glyphs[cell.ch]);
    c.Attributes = static_cast<WORD>(cell.attr & ~blink_bit);
    return c;
}

}  // namespace win
