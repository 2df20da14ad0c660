// Reading the screen model in the program's tests.
#pragma once

#include <string>

#include "console/screen.h"

namespace support {

// The row's bytes from column `from` to `to`.
std::string row_text(const console::Screen& s, int row, int from = 1, int to = 80);

}  // namespace support
