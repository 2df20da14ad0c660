// cprintf's two conversions with their typed arguments.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/presenter.h"
#include "support/literal.h"

namespace {

// Reads row 1 back from its first column. Cells that nothing was printed to come back as blanks,
// hence the blanks that end the expected texts.
std::string printed(int length) {
    std::string t;
    for (int col = 1; col <= length; ++col) t += static_cast<char>(console::screen().at(col, 1).ch);
    return t;
}

class Cprintf : public ::testing::Test {
protected:
    // The screen is shared by the whole process, so each test starts from a new one with its
    // cursor at the top left.
    void SetUp() override { console::screen() = console::Screen{}; }
};

}  // namespace

TEST_F(Cprintf, FillsEachConversionWithItsArgumentInOrder) {
    // 0x1A1 does not fit a character cell and is cut to its low byte, 0xA1.
    console::cprintf("%c=%.3LfKhz %.3Lf 100%% %c", 24, 10.5_ext / 1000_ext, -1.5_ext, 0x1A1);
    EXPECT_EQ(printed(28), "\x18=0.010Khz -1.500 100% \xA1    ");
}

TEST_F(Cprintf, AMissingOrMismatchedArgumentPrintsNothing) {
    // The 65 meets %.3Lf and is used up there. If it were kept for the next conversion, %c would
    // print an A.
    console::cprintf("[%.3Lf][%c][%c]", 65, 1.0_ext);
    EXPECT_EQ(printed(10), "[][][]    ");
}
