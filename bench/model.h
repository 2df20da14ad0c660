// What the terminal should show: the program's own screens, run on a scripted presenter, as a
// terminal shows them; and how few bytes could have turned one screen into the next.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"
#include "emulator.h"
#include "support/grid.h"

namespace bench {

// Runs the program on the given key codes and returns the screen as it stood at each of the
// key reads asked for (0 is the first read), in the order asked. A read the run never reaches
// gives a default screen.
std::vector<console::Screen> program_screens(const std::vector<int>& keys,
                                             const std::vector<std::size_t>& reads);

// The screen as this terminal should show it: the code page 437 glyphs, the PC colours in
// ANSI order with bright foregrounds as colours 8-15, and the cursor's visibility.
support::Grid terminal_view(const console::Screen& s);

// Whether two cells look the same: the default colours count as light grey on black (as
// ncurses assumes them), and a blank's foreground is not seen.
bool looks_same(const support::Cell& a, const support::Cell& b);

// Whether the terminal shows `want`: every cell, and the cursor's visibility.
bool shows(const TerminalEmulator& terminal, const support::Grid& want);
// The first cell where it does not, for a message.
std::string first_difference(const support::Grid& shown, const support::Grid& want);

// The least output that turns the terminal's screen `before` into `after`: the changed cells'
// UTF-8 bytes, an SGR sequence (only the parts that change) wherever the colours or attributes
// change, starting from the terminal's pen, and the cursor moves to reach each run of changed
// cells in a row, and its end position if it is visible. With `cheapest_moves` false each run
// costs a cursor position sequence; with it true the shortest move (cursor position, row and
// column moves, or writing the unchanged cells in between again).
std::size_t least_bytes(const support::Grid& before, const support::Attributes& pen, const support::Grid& after,
                        bool cheapest_moves);
std::size_t changed_cells(const support::Grid& before, const support::Grid& after);

}  // namespace bench
