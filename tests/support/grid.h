// What a terminal shows, as a grid of coloured cells: read from tmux's capture-pane -e, or
// filled from a terminal emulator. Colours are terminal colour numbers, 0-255.
#pragma once

#include <string>
#include <vector>

namespace support {

constexpr int default_colour = -1;  // the terminal's own foreground or background
constexpr int rgb_colour = -2;      // a direct colour, which the program never sends

// The colours and attributes text is written in: a cell's, or a terminal's pen.
struct Attributes {
    int fg = default_colour;
    int bg = default_colour;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Attributes&) const = default;
};

// Applies one SGR parameter list ("1;37;46", "38;5;15", "" for a reset) to `a`.
void apply_sgr(Attributes& a, const std::string& params);

struct Cell : Attributes {
    std::string ch = " ";  // one character, UTF-8
    // False for cells tmux did not report: beyond the end of what a row holds (a row cleared to
    // its end keeps no cells there), so their colours are unknown.
    bool reported = false;

    bool blank() const { return ch == " "; }
};

class Grid {
public:
    Grid() = default;
    // Blank cells, none reported.
    Grid(int cols, int rows);
    // From `capture-pane -p -e` output; the SGR state carries over from row to row, as tmux
    // writes it, and so does the line-drawing set (SO/SI), whose bytes become the glyphs a
    // VT100 draws for them. Every character is taken as one column wide.
    Grid(const std::string& capture, int cols, int rows);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // 1-based, as the program counts.
    const Cell& at(int col, int row) const;
    Cell& at(int col, int row);
    // The row's characters without trailing blanks.
    std::string text(int row) const;
    // The row's characters from column `from` to `to`, blanks and all.
    std::string columns(int row, int from, int to) const;
    // The first row (1-based) whose text contains s, or 0.
    int find(const std::string& s) const;
    // All rows, for failure messages.
    std::string dump() const;

    // Where the cursor is (1-based) and whether it shows; an emulator fills these in.
    int cursor_col = 1;
    int cursor_row = 1;
    bool cursor_visible = true;

private:
    int cols_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
};

// The characters of a UTF-8 string, one string each.
std::vector<std::string> utf8_chars(const std::string& s);
// One code point in UTF-8.
std::string utf8(char32_t c);

// The terminal colour of a PC colour (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey; 8-15 the bright ones as 8-15): the two orders differ in red and blue.
int ansi_colour(int pc);

}  // namespace support
