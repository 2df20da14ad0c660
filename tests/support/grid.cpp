/*
 * Turns captured terminal output into a grid of styled cells and reads text back out of it. The
 * parsing constructor walks the bytes once, holding a pen of attributes, a character-set flag and
 * a position counted from 1. SGR sequences go through apply_sgr to change the pen, and each
 * printed character is stored with a copy of it. The readers build on one another: find and dump
 * use text, text trims what columns joins, and columns reads cells through the const at, which
 * accepts positions outside the grid.
 */
#include "grid.h"

#include <cstdlib>
#include <sstream>

namespace support {

namespace {

// The length comes from the first byte alone: 0xE2 >> 4 is 0xE, so three bytes. A stray
// continuation byte such as 0x80 counts as one, so a caller's loop moves on whatever it meets.
std::size_t utf8_length(unsigned char c) {
    return c < 0x80           ? 1
           : (c >> 5) == 0x6  ? 2
           : (c >> 4) == 0xE  ? 3
           : (c >> 3) == 0x1E ? 4
                              : 1;
}

// What a VT100 draws for a byte of its special graphics set (0x5F-0x7E; the rest stays
// ASCII), the line-drawing set terminfo's acsc maps into.
std::string special_graphic(unsigned char c) {
    // Indexed by c - 0x5F: 'q' is 0x71, index 18, which is U+2500, the horizontal line.
    static const char32_t set[] = {
        0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,  // _ ` a-g
        0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB,  // h-p
        0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C, 0x2502, 0x2264,  // q-y
        0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};                                 // z { | } ~
    if (c < 0x5F || c > 0x7E) return std::string(1, static_cast<char>(c));
    return utf8(set[c - 0x5F]);
}

}  // namespace

std::vector<std::string> utf8_chars(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = utf8_length(c);
        // A character cut off by the end of the string is kept with the bytes it has.
        if (i + len > s.size()) len = s.size() - i;
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

void apply_sgr(Attributes& s, const std::string& params) {
    std::vector<int> p;
    std::string cur;
    // The added ';' closes the last parameter. It also turns an empty list into the single
    // parameter 0, which is the reset.
    for (char c : params + ";") {
        if (c == ';' || c == ':') {
            p.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
            cur.clear();
        } else {
            cur += c;
        }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) {
            s = Attributes{};
        } else if (v == 1) {
            s.bold = true;
        } else if (v == 5 || v == 6) {
            s.blink = true;
        } else if (v == 7) {
            s.reverse = true;
        } else if (v == 21 || v == 22) {
            s.bold = false;
        } else if (v == 25) {
            s.blink = false;
        } else if (v == 27) {
            s.reverse = false;
        } else if (v >= 30 && v <= 37) {
            s.fg = v - 30;
        } else if (v >= 40 && v <= 47) {
            s.bg = v - 40;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight plain ones: 91 becomes 9.
            s.fg = v - 90 + 8;
        } else if (v >= 100 && v <= 107) {
            s.bg = v - 100 + 8;
        } else if (v == 39) {
            s.fg = default_colour;
        } else if (v == 49) {
            s.bg = default_colour;
        } else if (v == 38 || v == 48) {
            int& target = v == 38 ? s.fg : s.bg;
            // "38;5;15" sets the foreground to 15. The two extra parameters are stepped over, or
            // the 5 would be read as blink.
            if (i + 2 < p.size() && p[i + 1] == 5) {
                target = p[i + 2];
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                // The colour's components are not kept, only the fact that it was a direct one;
                // the four parameters after the 38 or 48 are skipped.
                target = rgb_colour;
                i += 4;
            }
        }
        // Everything else (italics, underline, ...) the program never uses.
    }
}

Grid::Grid(int cols, int rows) : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {}

Grid::Grid(const std::string& capture, int cols, int rows)
    : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols * rows)) {
    Attributes sgr;
    bool line_drawing = false;  // shifted (SO) or designated (ESC ( 0) to the graphics set
    int row = 1;
    int col = 1;
    for (std::size_t i = 0; i < capture.size();) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            // A bare '\n' ends a captured row, so it also has to do the work of a carriage return.
            ++row;
            col = 1;
            ++i;
            continue;
        }
        if (c == 0x1B) {
            if (i + 1 < capture.size() && capture[i + 1] == '[') {
                // The sequence runs to its final byte, 0x40-0x7E. Only 'm' has an effect; others
                // are stepped over, and an unfinished one ends the parse.
                std::size_t j = i + 2;
                while (j < capture.size() && (capture[j] < 0x40 || capture[j] > 0x7E)) ++j;
                if (j < capture.size() && capture[j] == 'm') apply_sgr(sgr, capture.substr(i + 2, j - i - 2));
                i = j + 1;
            } else if (i + 2 < capture.size() && capture[i + 1] == '(') {
                // ESC ( 0 selects the graphics set; any other designation, such as ESC ( B, goes
                // back to plain text.
                line_drawing = capture[i + 2] == '0';
                i += 3;
            } else {
                i += 2;  // an escape the program never sends; skip it
            }
            continue;
        }
        if (c == 0x0E || c == 0x0F) {
            line_drawing = c == 0x0E;
            ++i;
            continue;
        }
        // The remaining control bytes take up no column.
        if (c < 0x20) {
            ++i;
            continue;
        }
        std::size_t len = utf8_length(c);
        // What falls outside the grid is dropped, but the column still advances.
        if (row <= rows_ && col <= cols_) {
            Cell& cell = cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
            // The graphics set applies to single bytes only; a multi-byte character stays itself
            // even while line drawing is on.
            cell.ch = line_drawing && len == 1 ? special_graphic(c) : capture.substr(i, len);
            // Assigns only the Attributes part of the cell, leaving ch and reported alone.
            static_cast<Attributes&>(cell) = sgr;
            cell.reported = true;
        }
        ++col;
        i += len;
    }
}

const Cell& Grid::at(int col, int row) const {
    // Stands for every position outside the grid: blank, in default colours and not reported. It
    // is static because a reference to it is returned.
    static const Cell outside;
    if (col < 1 || col > cols_ || row < 1 || row > rows_) return outside;
    return cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

Cell& Grid::at(int col, int row) { return cells_.at(static_cast<std::size_t>((row - 1) * cols_ + (col - 1))); }

std::string Grid::columns(int row, int from, int to) const {
    std::string line;
    for (int col = from; col <= to; ++col) line += at(col, row).ch;
    return line;
}

std::string Grid::text(int row) const {
    std::string line = columns(row, 1, cols_);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

int Grid::find(const std::string& s) const {
    for (int row = 1; row <= rows_; ++row)
        if (text(row).find(s) != std::string::npos) return row;
    return 0;
}

std::string Grid::dump() const {
    std::ostringstream out;
    for (int row = 1; row <= rows_; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << text(row) << "\n";
    }
    return out.str();
}

std::string utf8(char32_t c) {
    // The lead byte carries the top bits and each later byte six more: U+2500 becomes E2 94 80.
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

int ansi_colour(int pc) {
    // PC order: black, blue, green, cyan, red, magenta, brown, light grey.
    constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The low three bits pick the colour and bit 3 its brightness: 12 (bright red) is 4 + 8 and
    // gives 1 + 8 = 9. Bits above these are ignored.
    return ansi_of_pc[pc & 7] + (pc & 8);
}

}  // namespace support
