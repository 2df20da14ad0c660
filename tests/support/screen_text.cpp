#include "support/screen_text.h"

namespace testing_screen {

std::string row_text(const console::Screen& s, int row, int from, int to) {
    std::string t;
    for (int col = from; col <= to; ++col) t += static_cast<char>(s.at(col, row).ch);
    return t;
}

ProgramDir::ProgramDir() {
    support::place_program(dir_ / "quorvel");
    place_.go(dir_.path());
}

}  // namespace testing_screen
