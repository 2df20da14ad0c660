// What the terminal should show: the program's own screens, run on a scripted presenter, and
// the comparison of those screens with the emulated terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"
#include "vt.h"

namespace bench {

// Runs the program on the given key codes and returns the screen as it stood at each of the
// key reads asked for (0 is the first read), in the order asked. A read the run never reaches
// gives a default screen.
std::vector<console::Screen> program_screens(const std::vector<int>& keys,
                                             const std::vector<std::size_t>& reads);

// The cell as this terminal should show it: the code page 437 glyph, the PC colours in ANSI
// order with bright foregrounds as colours 8-15.
VtCell terminal_cell(const console::Cell& c);

// Whether two cells look the same: the default colours count as light grey on black (as
// ncurses assumes them), and a blank's foreground is not seen.
bool looks_same(const VtCell& a, const VtCell& b);

// Whether the terminal shows the screen: every cell, and the cursor's visibility.
bool shows(const Vt& vt, const console::Screen& s);
// The first cell where it does not, for a message.
std::string first_difference(const Vt& vt, const console::Screen& s);

// The terminal's screen at one moment.
struct Grid {
    int rows = 0, cols = 0;
    std::vector<VtCell> cells;
    int cursor_row = 0, cursor_col = 0;
    bool cursor_visible = true;
    VtCell pen;
    const VtCell& at(int r, int c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
};
Grid snapshot(const Vt& vt);
// The least output that turns the terminal's screen `before` into `after`: the changed cells'
// UTF-8 bytes, an SGR sequence (only the parts that change) wherever the colours or attributes
// change, starting from the terminal's pen, and the cursor moves to reach each run of changed
// cells in a row, and its end position if it is visible. With `cheapest_moves` false each run
// costs a cursor position sequence; with it true the shortest move (cursor position, row and
// column moves, or writing the unchanged cells in between again).
std::size_t least_bytes(const Grid& before, const Grid& after, bool cheapest_moves);
std::size_t changed_cells(const Grid& before, const Grid& after);

}  // namespace bench
