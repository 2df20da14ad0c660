#include "window_size.h"

#include <sys/ioctl.h>

#include "screen.h"

namespace console {
namespace {

// Digits only, above 0; 0 for anything else. Far beyond any bound, the value stops growing.
int whole_number(const char* s) {
    if (!s || !*s) return 0;
    long value = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return 0;
        if (value < 1000000) value = value * 10 + (*s - '0');
    }
    return static_cast<int>(value);
}

// Beyond any real terminal, well within what ncurses handles at once.
constexpr int max_rows = 500;
constexpr int max_cols = 1000;

}  // namespace

void usable_size(int& rows, int& cols) {
    if (rows > max_rows || cols > max_cols) {
        rows = Screen::rows;
        cols = Screen::cols;
    }
}

WindowSize start_size(const winsize* reported, const char* lines, const char* columns) {
    // The terminal knows best: LINES and COLUMNS are often left over from another window.
    WindowSize size;
    size.rows = reported && reported->ws_row > 0 ? reported->ws_row : whole_number(lines);
    size.cols = reported && reported->ws_col > 0 ? reported->ws_col : whole_number(columns);
    usable_size(size.rows, size.cols);
    return size;
}

}  // namespace console
