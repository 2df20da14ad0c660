// What stays readable in the shell when the program has left the full-screen mode.
#pragma once

#include <cstddef>
#include <string>

#include "glyphs.h"
#include "screen.h"

namespace console {

// The screen's last lines, from the first row that holds anything down to the cursor row, each
// without its trailing blanks and ended by '\n'; the cursor row only when it holds something.
// In the terminal's character set, each row laid out as the screen showed it; line drawing
// the terminal's character set lacks as - | +, shading and the full block as #.
std::string sign_off_text(const Screen& screen, const GlyphTable& glyphs);

// Room for the longest sign-off: every row, each cell's text at its longest, and the line ends.
inline constexpr std::size_t sign_off_capacity =
    Screen::rows * (Screen::cols * sizeof(Glyph::text_bytes) + 1);

// The same text written into out, which has room for sign_off_capacity bytes; gives its
// length. Allocates nothing: it is written after the save, when memory may have run out.
std::size_t write_sign_off(const Screen& screen, const GlyphTable& glyphs, char* out);

}  // namespace console
