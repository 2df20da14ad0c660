// A small terminal emulator: enough of xterm to follow what ncurses sends for xterm-256color,
// so the benchmark can tell when a screen is complete and what the terminal shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct VtCell {
    char32_t ch = ' ';
    int fg = -1;  // -1: the terminal's default colour
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const VtCell&) const = default;
};

class Vt {
public:
    Vt(int rows, int cols);

    void feed(const char* data, std::size_t size);

    const VtCell& at(int row, int col) const { return grid_[row * cols_ + col]; }  // 0-based
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cursor_row() const { return cr_; }
    int cursor_col() const { return cc_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool app_cursor_keys() const { return app_cursor_; }
    // The colours and attributes the next character would get.
    const VtCell& pen() const { return pen_; }
    // Sequences this emulator does not know, as they came (at most a few kept).
    const std::vector<std::string>& unknown() const { return unknown_; }
    std::size_t unknown_count() const { return unknown_count_; }

private:
    enum class State { ground, esc, esc_charset, csi, osc, osc_esc, string, string_esc };

    void print(char32_t ch);
    void control(unsigned char b);
    void esc_final(unsigned char b);
    void csi_final(unsigned char b);
    void sgr();
    void note_unknown(const std::string& what);

    int param(std::size_t i, int def) const;
    VtCell blank() const;
    void clear_cells(int row, int from, int to);  // columns [from, to)
    void scroll_up(int top, int bottom, int n);
    void scroll_down(int top, int bottom, int n);
    void line_feed();
    void clamp_cursor();

    int rows_, cols_;
    std::vector<VtCell> grid_;
    int cr_ = 0, cc_ = 0;
    bool wrap_pending_ = false;
    int saved_r_ = 0, saved_c_ = 0;
    VtCell pen_;
    int top_ = 0, bottom_;
    bool insert_ = false;
    bool autowrap_ = true;
    bool app_cursor_ = false;
    bool cursor_visible_ = true;
    bool dec_graphics_ = false;
    char32_t last_printed_ = ' ';

    State state_ = State::ground;
    std::string seq_;  // the sequence being parsed, for CSI its parameters and intermediates
    std::vector<int> params_;
    char charset_target_ = 0;
    unsigned utf8_left_ = 0;
    char32_t utf8_acc_ = 0;

    std::vector<std::string> unknown_;
    std::size_t unknown_count_ = 0;
};

}  // namespace bench
