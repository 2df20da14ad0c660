// Reading the screen model in the program's tests: rows as text, rows and whole screens against
// what they should show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/screens.h"
#include "support/temp_dir.h"

namespace testing_screen {

// A run of text (code page 437 bytes) drawn in one attribute.
struct Run {
    std::string text;
    std::uint8_t attr;
};

// The row's bytes from column `from` to `to`.
std::string row_text(const console::Screen& s, int row, int from = 1, int to = 80);

// Expects the row to hold the runs from column 1 on, then blanks in `rest` up to column 80.
void expect_row(const console::Screen& s, int row, const std::vector<Run>& runs, std::uint8_t rest);

// Expects each row of the picture as expect_row does, its texts in code page 437 and its colours
// as attribute bytes; rows the picture leaves out are not looked at.
void expect_screen(const console::Screen& s, const support::ScreenPicture& picture);

// A temporary directory holding an empty file named "quorvel", made the current directory for
// the lifetime of the object, so the settings file of a test lies there.
class ProgramDir {
public:
    ProgramDir();

private:
    support::TempDir dir_{"quorvel-test"};
    support::ScopedPlace place_;
};

}  // namespace testing_screen
