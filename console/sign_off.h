// What stays readable in the shell when the program has left the full-screen mode.
#pragma once

#include <string>

#include "screen.h"

namespace console {

// The screen's last lines, from the first row that holds anything down to the cursor row, each
// without its trailing blanks and ended by '\n'; the cursor row only when it holds something.
// As UTF-8, or where the terminal lacks it as ASCII with '+' for line drawing.
std::string sign_off_text(const Screen& screen, bool utf8);

}  // namespace console
