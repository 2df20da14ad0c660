// What stays readable in the shell when the program has left the full-screen mode.
#pragma once

#include <string>

#include "glyphs.h"
#include "screen.h"

namespace console {

// The screen's last lines, from the first row that holds anything down to the cursor row, each
// without its trailing blanks and ended by '\n'; the cursor row only when it holds something.
// In the terminal's character set, each row laid out as the screen showed it; line drawing
// the terminal's character set lacks as - | +.
std::string sign_off_text(const Screen& screen, const GlyphTable& glyphs);

}  // namespace console
