// Where the screens draw and in which colours: the regions of the 80×25 screen as console
// windows (columns and rows from 1, both ends included) and the PC text colours by name.
#pragma once

#include "console/console.h"

namespace app {

// The 16 PC text colours, as textcolor and textbackground take them.
namespace pc {
inline constexpr int black = 0;
inline constexpr int green = 2;
inline constexpr int red = 4;
inline constexpr int light_grey = 7;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int white = 15;
}  // namespace pc

struct Region {
    int left, top, right, bottom;
};

inline constexpr Region whole_screen{1, 1, 80, 25};
// The title bar, on both screens.
inline constexpr Region title_bar{1, 1, 80, 3};
// Below the title bar: the start screen's text, the main screen's schematic, values and panel.
inline constexpr Region body{1, 4, 80, 25};
// The main screen's results panel, below the values.
inline constexpr Region results_panel{1, 17, 80, 25};

// The main screen's value fields: columns 58 to 69 of one row each.
inline constexpr int fu_row = 7;
inline constexpr int fo_row = 10;
inline constexpr int r_row = 13;
constexpr Region value_field(int row) { return {58, row, 69, row}; }

// The region becomes the console's window.
inline void set_window(const Region& r) { console::window(r.left, r.top, r.right, r.bottom); }

// The region becomes the window, cleared in its background; text goes on in `foreground`.
inline void clear_region(const Region& r, int foreground, int background) {
    set_window(r);
    console::textcolor(foreground);
    console::textbackground(background);
    console::clrscr();
}

}  // namespace app
