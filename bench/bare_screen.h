// The screen the bare ncurses program draws: every cell of 80x25, a three-row title in white on
// cyan, the rest black on light grey, with umlauts and line drawing as the program has them.
#pragma once

#include <string>

namespace bench::bare {

inline constexpr int rows = 25;
inline constexpr int cols = 80;
inline constexpr int title_rows = 3;

// The text the rows are cut from, shifted by one per row.
inline const std::u32string& pattern() {
    static const std::u32string p = U"Zeile mit Umlauten äöüß und Linien ─│┌┐└┘├┤ 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    return p;
}

inline char32_t glyph(int row, int col) {  // 0-based
    const std::u32string& p = pattern();
    return p[static_cast<std::size_t>(row + col) % p.size()];
}

// ANSI colours: bright white on cyan for the title, black on light grey below.
inline int fg(int row) { return row < title_rows ? 15 : 0; }
inline int bg(int row) { return row < title_rows ? 6 : 7; }

}  // namespace bench::bare
