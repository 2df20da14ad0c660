// A cell of the screen model as a cell of the Windows console. The console's attributes are the
// PC's: blue, green, red and intensity for the foreground in bits 0-3, the background in 4-7.
#pragma once

#include <windows.h>

#include "console/screen.h"

namespace win {

// Bit 7 makes the PC's character blink; on the console it would brighten the background
// instead, so it is left out, as the terminal shows a blinking cell on its plain background.
CHAR_INFO console_cell(console::Cell cell);

}  // namespace win
