// Reading the screen model in the program's tests.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace support {

// Puts the bytes on the screen one after the other, as the program's output does.
void print(console::Screen& s, std::string_view bytes);

// The row's bytes from column `from` to `to`.
std::string row_text(const console::Screen& s, int row, int from = 1, int to = 80);

}  // namespace support
