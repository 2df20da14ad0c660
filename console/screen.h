// The 80x25 PC text screen as the program sees it: code page 437 bytes with attribute bytes,
// one output window, one attribute, one cursor. Everything the program draws lands here first;
// a presenter shows it on a real terminal.
#pragma once

#include <array>
#include <cstdint>

namespace console {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

class Screen {
public:
    static constexpr int cols = 80;
    static constexpr int rows = 25;

    Screen();

    void window(int left, int top, int right, int bottom);
    void clrscr();
    void textcolor(int c);
    void textbackground(int c);
    void put(std::uint8_t byte);  // one byte of cprintf output
    void set_cursor_visible(bool visible);

    // Cells and cursor in 1-based screen coordinates.
    const Cell& at(int col, int row) const { return cells_[row - 1][col - 1]; }
    int cursor_col() const { return cx_; }
    int cursor_row() const { return cy_; }
    bool cursor_visible() const { return cursor_visible_; }
    std::uint8_t attribute() const { return attr_; }
    int win_left() const { return wl_; }
    int win_right() const { return wr_; }
    int win_bottom() const { return wb_; }

    // Rows changed since the presenter last took them (bit r-1 for row r), and beeps asked for.
    std::uint32_t take_dirty_rows();
    int take_beeps();

private:
    void scroll_up();
    void next_row();
    void resolve_wrap();

    std::array<std::array<Cell, cols>, rows> cells_{};
    int wl_ = 1, wt_ = 1, wr_ = cols, wb_ = rows;
    int cx_ = 1, cy_ = 1;
    std::uint8_t attr_ = 0x07;
    bool cursor_visible_ = true;
    // The last column was just written: the wrap waits for the next byte, as on a terminal,
    // so a text that fills a one-row window to its end stays in it.
    bool wrap_pending_ = false;
    std::uint32_t dirty_ = (1u << rows) - 1;
    int beeps_ = 0;
};

}  // namespace console
