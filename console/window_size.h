// The size of the terminal the program starts on. Inside console_terminal only.
#pragma once

struct winsize;

namespace console {

// Rows and columns, 0 where not known.
struct WindowSize {
    int rows = 0;
    int cols = 0;
};

// The size ncurses is told of a terminal of rows x cols: its own, unless that is absurd (no
// terminal shows thousands of rows, and ncurses would take gigabytes for them); then the
// 80x25 region the program draws in, which is all it uses anyway.
void usable_size(int& rows, int& cols);

// The size ncurses is told at start: each of rows and columns as the terminal reports it
// (`reported`, from TIOCGWINSZ; null when it reports nothing), else from LINES and COLUMNS
// (`lines`, `columns`: their values or null) where they are whole numbers above 0; then held
// to the same bounds as every size the terminal reports later.
WindowSize start_size(const winsize* reported, const char* lines, const char* columns);

}  // namespace console
