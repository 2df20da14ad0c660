// The yardstick for start-up and memory: a bare ncursesw program that draws a full 80x25
// screen in two colour pairs, then waits for a key.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "bare_screen.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(curses_version());
        return 0;
    }
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    start_color();
    init_pair(1, COLOR_WHITE + 8, COLOR_CYAN);
    init_pair(2, COLOR_BLACK, COLOR_WHITE);
    curs_set(0);
    namespace b = bench::bare;
    for (int row = 0; row < b::rows; ++row) {
        std::wstring line;
        for (int col = 0; col < b::cols; ++col) line += static_cast<wchar_t>(b::glyph(row, col));
        attr_set(A_NORMAL, static_cast<short>(row < b::title_rows ? 1 : 2), nullptr);
        mvaddnwstr(row, 0, line.c_str(), b::cols);
    }
    getch();
    endwin();
    return 0;
}
