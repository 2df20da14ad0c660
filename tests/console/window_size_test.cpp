// The size the program starts with: the terminal's own, else LINES and COLUMNS, always within
// the bounds that keep ncurses from allocating for an absurd screen.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <string>

#include "console/window_size.h"

namespace {

// What the terminal and the two environment variables say, and the size that must come out.
struct Case {
    const char* what;
    int reported_rows, reported_cols;  // -1: the terminal reports nothing
    const char* lines;
    const char* columns;
    // Both 0 where neither source gives a usable size.
    int rows, cols;
};

// Rows and columns are chosen separately, so 30 rows from the terminal can join 90 columns from
// COLUMNS. The bounds apply to the pair: 25 rows with 1001 columns give 25 by 80 as a whole, while
// 500 by 1000 still passes. A number too long for an integer counts as too large and also gives 25
// by 80, whereas text that is no plain number, such as "80x", " 80" or "-5", counts as not set.
TEST(StartSize, TheTerminalFirstThenTheEnvironmentBothBounded) {
    const Case cases[] = {
        {"the terminal's size", 25, 80, nullptr, nullptr, 25, 80},
        {"a large terminal", 60, 200, nullptr, nullptr, 60, 200},
        {"the terminal's size beats the environment's", 25, 80, "20", "60", 25, 80},
        {"an absurd environment beside a real size", 25, 80, "30000", "30000", 25, 80},
        {"an absurd terminal", 30000, 40000, nullptr, nullptr, 25, 80},
        {"the environment where the terminal reports nothing", -1, -1, "40", "100", 40, 100},
        {"the environment where the terminal reports 0x0", 0, 0, "25", "80", 25, 80},
        {"each of the two on its own", 30, 0, nullptr, "90", 30, 90},
        {"an absurd environment alone", -1, -1, "30000", "30000", 25, 80},
        {"5000 x 5000", -1, -1, "5000", "5000", 25, 80},
        {"only LINES absurd", -1, -1, "30000", nullptr, 25, 80},
        {"only COLUMNS absurd", -1, -1, "25", "1001", 25, 80},
        {"just within the bounds", -1, -1, "500", "1000", 500, 1000},
        {"digits beyond any integer", -1, -1, "99999999999999999999999", "80", 25, 80},
        {"not numbers", -1, -1, "abc", "80x", 0, 0},
        {"signs and spaces", -1, -1, "-5", " 80", 0, 0},
        {"zero and empty", -1, -1, "0", "", 0, 0},
        {"nothing at all", -1, -1, nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winsize ws{};
        // A -1 converted to unsigned short would become 65535, so it is replaced by 0.
        ws.ws_row = static_cast<unsigned short>(c.reported_rows < 0 ? 0 : c.reported_rows);
        ws.ws_col = static_cast<unsigned short>(c.reported_cols < 0 ? 0 : c.reported_cols);
        // A null pointer stands for a terminal that reports nothing, which differs from a report
        // of 0x0. Both lead to the environment.
        console::WindowSize s = console::start_size(c.reported_rows < 0 ? nullptr : &ws, c.lines, c.columns);
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_EQ(s.cols, c.cols);
    }
}

}  // namespace
