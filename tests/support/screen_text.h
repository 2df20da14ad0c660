// Reading the screen model in the program's tests, and a directory for the settings file.
#pragma once

#include <string>

#include "console/screen.h"
#include "support/temp_dir.h"

namespace testing_screen {

// The row's bytes from column `from` to `to`.
std::string row_text(const console::Screen& s, int row, int from = 1, int to = 80);

// A temporary directory holding an empty file named "quorvel", made the current directory for
// the lifetime of the object, so the settings file of a test lies there.
class ProgramDir {
public:
    ProgramDir();
    std::string path() const { return dir_.path().string(); }

private:
    support::TempDir dir_{"quorvel-test"};
    support::ScopedPlace place_;
};

}  // namespace testing_screen
