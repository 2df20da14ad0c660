/*
 * Turns terminal output bytes into a grid of cells, a cursor and a pen, following xterm for the
 * sequences it knows. feed takes one byte at a time through a state machine; the state, a
 * half-read UTF-8 character and the collected CSI text last between calls, so a sequence may be
 * split across reads. Characters end in print, control bytes in control, and finished sequences in
 * esc_final or csi_final, which share the cursor, scroll region and modes. Rows and columns count
 * from 0 inside and from 1 in the sequences.
 */
#include "vt.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

// The DEC special graphics set, as xterm shows it after ESC ( 0.
char32_t dec_graphic(char32_t ch) {
    // Characters without an entry come back as themselves, so spaces and capitals print normally
    // while the set is active.
    switch (ch) {
    case '`': return 0x25C6;
    case 'a': return 0x2592;
    case 'f': return 0x00B0;
    case 'g': return 0x00B1;
    case 'j': return 0x2518;
    case 'k': return 0x2510;
    case 'l': return 0x250C;
    case 'm': return 0x2514;
    case 'n': return 0x253C;
    case 'q': return 0x2500;
    case 't': return 0x251C;
    case 'u': return 0x2524;
    case 'v': return 0x2534;
    case 'w': return 0x252C;
    case 'x': return 0x2502;
    case '~': return 0x00B7;
    case '0': return 0x2588;
    case ',': return 0x2190;
    case '+': return 0x2192;
    case '.': return 0x2193;
    case '-': return 0x2191;
    default: return ch;
    }
}

}  // namespace

// The grid is one vector, row after row, so a cell is at row * cols_ + column. bottom_ is the last
// row inside the scroll region, not one past it.
Vt::Vt(int rows, int cols)
    : rows_(rows), cols_(cols), grid_(static_cast<std::size_t>(rows * cols)), bottom_(rows - 1) {}

void Vt::note_unknown(const std::string& what) {
    // The count goes on rising after the list is full; the list keeps the first eight, repeats
    // included.
    ++unknown_count_;
    if (unknown_.size() < 8) unknown_.push_back(what);
}

// A negative entry marks a parameter left empty: ";5" is stored as -1 and 5, so the first takes
// its default. An explicit 0 is returned as 0, and callers for which 0 means 1 raise it
// themselves.
int Vt::param(std::size_t i, int def) const {
    if (i >= params_.size() || params_[i] < 0) return def;
    return params_[i];
}

VtCell Vt::blank() const {
    // Erasing fills with the current background (xterm's back colour erase).
    VtCell c;
    // Just the colours are taken over; bold, blink and reverse do not carry into erased cells.
    c.fg = pen_.fg;
    c.bg = pen_.bg;
    return c;
}

// Clears from up to but not including to. The columns are clamped, so callers may pass a count
// that runs past the edge, but row must already be valid.
void Vt::clear_cells(int row, int from, int to) {
    from = std::clamp(from, 0, cols_);
    to = std::clamp(to, 0, cols_);
    for (int c = from; c < to; ++c) grid_[row * cols_ + c] = blank();
}

// Both bounds are included. With rows 2 to 5 and n = 1, rows 3 to 5 move to 2 to 4 and row 5 is
// cleared. Going downwards reads each row before it is overwritten. An n of the full height copies
// nothing and clears the lot.
void Vt::scroll_up(int top, int bottom, int n) {
    n = std::min(n, bottom - top + 1);
    for (int r = top; r + n <= bottom; ++r)
        std::copy_n(&grid_[(r + n) * cols_], cols_, &grid_[r * cols_]);
    for (int r = bottom - n + 1; r <= bottom; ++r) clear_cells(r, 0, cols_);
}

// Runs from the bottom up for the same reason: the other order would overwrite rows still to be
// copied.
void Vt::scroll_down(int top, int bottom, int n) {
    n = std::min(n, bottom - top + 1);
    for (int r = bottom; r - n >= top; --r)
        std::copy_n(&grid_[(r - n) * cols_], cols_, &grid_[r * cols_]);
    for (int r = top; r < top + n; ++r) clear_cells(r, 0, cols_);
}

// Scrolls only from the region's last row. Below the region the cursor moves down and stops at the
// last row of the screen without scrolling. The column is kept.
void Vt::line_feed() {
    wrap_pending_ = false;
    if (cr_ == bottom_)
        scroll_up(top_, bottom_, 1);
    else if (cr_ < rows_ - 1)
        ++cr_;
}

// Every explicit cursor move that ends here also cancels a pending wrap, so the next character
// lands where the cursor was put.
void Vt::clamp_cursor() {
    cr_ = std::clamp(cr_, 0, rows_ - 1);
    cc_ = std::clamp(cc_, 0, cols_ - 1);
    wrap_pending_ = false;
}

void Vt::print(char32_t ch) {
    if (dec_graphics_ && ch >= 0x2B && ch <= 0x7E) ch = dec_graphic(ch);
    // The wrap is delayed until another character comes. On 80 columns the 80th character leaves
    // the cursor at column 79 with the wrap pending, and the 81st goes to column 0 of the next
    // line. Filling the bottom right cell therefore does not scroll the screen.
    if (wrap_pending_ && autowrap_) {
        cc_ = 0;
        line_feed();
    }
    wrap_pending_ = false;
    VtCell* row = &grid_[cr_ * cols_];
    // Shifts the rest of the row right by one and drops its last cell; the copy runs backwards
    // because the ranges overlap.
    if (insert_) std::copy_backward(row + cc_, row + cols_ - 1, row + cols_);
    VtCell c = pen_;
    c.ch = ch;
    row[cc_] = c;
    last_printed_ = ch;
    // With autowrap off nothing is left pending and the cursor stays put, so further characters
    // overwrite the last column.
    if (cc_ == cols_ - 1)
        wrap_pending_ = autowrap_;
    else
        ++cc_;
}

void Vt::control(unsigned char b) {
    switch (b) {
    case 7: break;  // bell
    case 8:
        if (cc_ > 0) --cc_;
        wrap_pending_ = false;
        break;
    case 9:
        // Goes to the next multiple of 8: column 0 or 7 gives 8, and 8 gives 16. From column 75
        // the stop would be 80, so it ends at 79.
        cc_ = std::min(cols_ - 1, (cc_ / 8 + 1) * 8);
        wrap_pending_ = false;
        break;
    case 10: case 11: case 12: line_feed(); break;
    case 13:
        cc_ = 0;
        wrap_pending_ = false;
        break;
    case 14: case 15: break;  // shift out / in: ncurses uses ESC ( instead
    default: note_unknown("C0 " + std::to_string(b)); break;
    }
}

void Vt::esc_final(unsigned char b) {
    // Most sequences end with this byte; the cases that open a longer one set their own state
    // after this.
    state_ = State::ground;
    switch (b) {
    case '[':
        state_ = State::csi;
        seq_.clear();
        break;
    case ']': state_ = State::osc; break;
    // The contents of these strings are skipped up to ESC and a backslash.
    case 'P': case '_': case '^': case 'X': state_ = State::string; break;
    case '(': case ')': case '*': case '+':
        // One more byte follows, naming the character set, and is read in that state.
        state_ = State::esc_charset;
        charset_target_ = static_cast<char>(b);
        break;
    case '7':
        // Only the position is saved, not the pen or the character set.
        saved_r_ = cr_;
        saved_c_ = cc_;
        break;
    case '8':
        cr_ = saved_r_;
        cc_ = saved_c_;
        clamp_cursor();
        break;
    case 'D': line_feed(); break;
    case 'E':
        cc_ = 0;
        line_feed();
        break;
    case 'M':
        wrap_pending_ = false;
        // The mirror of line_feed: scrolls down from the region's first row, and elsewhere moves
        // up until row 0.
        if (cr_ == top_)
            scroll_down(top_, bottom_, 1);
        else if (cr_ > 0)
            --cr_;
        break;
    // Everything but the size goes back to what the constructor sets.
    case 'c':
        *this = Vt(rows_, cols_);
        break;
    case '=': case '>': case 'H': break;  // keypad modes, tab stop
    default: note_unknown(std::string("ESC ") + static_cast<char>(b)); break;
    }
}

void Vt::sgr() {
    // CSI m without parameters means a full reset, the same as 0.
    if (params_.empty()) params_.push_back(0);
    for (std::size_t i = 0; i < params_.size(); ++i) {
        int p = params_[i] < 0 ? 0 : params_[i];
        if (p == 0) {
            pen_ = VtCell{};
        } else if (p == 1) {
            pen_.bold = true;
        } else if (p == 5) {
            pen_.blink = true;
        } else if (p == 7) {
            pen_.reverse = true;
        } else if (p == 22) {
            pen_.bold = false;
        } else if (p == 25) {
            pen_.blink = false;
        } else if (p == 27) {
            pen_.reverse = false;
        } else if (p >= 30 && p <= 37) {
            pen_.fg = p - 30;
        } else if (p >= 40 && p <= 47) {
            pen_.bg = p - 40;
        } else if (p >= 90 && p <= 97) {
            // Bright colours follow the eight normal ones, so 90 to 97 become 8 to 15.
            pen_.fg = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            pen_.bg = p - 100 + 8;
        } else if (p == 39) {
            pen_.fg = -1;
        } else if (p == 49) {
            pen_.bg = -1;
        } else if ((p == 38 || p == 48) && param(i + 1, 0) == 5) {
            (p == 38 ? pen_.fg : pen_.bg) = param(i + 2, 0);
            // Steps over the two parameters just used; otherwise the 5 in 38;5;1 would be read as
            // blink and the 1 as bold.
            i += 2;
        } else if ((p == 38 || p == 48) && param(i + 1, 0) == 2) {
            note_unknown("SGR direct colour");
            // Steps over the 2 and the three colour values; the pen keeps its colour.
            i += 4;
        } else if (p == 2 || p == 3 || p == 4 || p == 8 || p == 23 || p == 24 || p == 28) {
            // dim, italic, underline, invisible: not shown by this emulator's comparison
        } else {
            note_unknown("SGR " + std::to_string(p));
        }
    }
}

void Vt::csi_final(unsigned char b) {
    state_ = State::ground;
    char priv = 0;
    std::string inter;
    params_.clear();
    // -1 stands for no digits yet. "?25" gives the prefix ? and the list 25, "1;" gives 1 and -1,
    // and empty text gives an empty list, which is why any decides whether the last value is
    // added.
    int cur = -1;
    bool any = false;
    for (char ch : seq_) {
        if (ch >= '0' && ch <= '9') {
            cur = (cur < 0 ? 0 : cur) * 10 + (ch - '0');
            any = true;
        } else if (ch == ';' || ch == ':') {
            params_.push_back(cur);
            cur = -1;
            any = true;
        } else if (ch >= 0x3C && ch <= 0x3F) {
            priv = ch;
        } else {
            inter += ch;
        }
    }
    if (any) params_.push_back(cur);

    const std::string whole = "CSI " + seq_ + static_cast<char>(b);
    if (priv == '?') {
        if (b != 'h' && b != 'l') {
            note_unknown(whole);
            return;
        }
        bool on = b == 'h';
        // One sequence may carry several modes; they are applied from left to right.
        for (std::size_t i = 0; i < params_.size(); ++i) {
            switch (param(i, 0)) {
            case 1: app_cursor_ = on; break;
            case 7: autowrap_ = on; break;
            case 25: cursor_visible_ = on; break;
            case 47: case 1047: case 1049:
                // The alternate screen: this emulator keeps one, cleared on each switch.
                if (on) {
                    // Uses the same slot as ESC 7, so switching screens replaces a position saved
                    // that way.
                    saved_r_ = cr_;
                    saved_c_ = cc_;
                } else {
                    cr_ = saved_r_;
                    cc_ = saved_c_;
                }
                {
                    // Clearing fills with the pen's colours, so the pen is set to the defaults
                    // meanwhile and then put back.
                    VtCell keep = pen_;
                    pen_ = VtCell{};
                    for (int r = 0; r < rows_; ++r) clear_cells(r, 0, cols_);
                    pen_ = keep;
                }
                break;
            // Accepted without effect, so that they do not appear among the unknown sequences.
            case 3: case 4: case 5: case 6: case 12: case 69: case 1034: case 1036: case 1048: case 2004:
                break;
            default: note_unknown(whole); break;
            }
        }
        return;
    }
    if (priv != 0) return;  // CSI > ... and CSI = ...: queries and key modifier modes
    // Resets modes, pen and scroll region but leaves the cells and the cursor where they are.
    if (inter == "!" && b == 'p') {  // soft reset
        insert_ = false;
        autowrap_ = true;
        app_cursor_ = false;
        cursor_visible_ = true;
        pen_ = VtCell{};
        top_ = 0;
        bottom_ = rows_ - 1;
        return;
    }
    if (!inter.empty()) {
        note_unknown(whole);
        return;
    }
    // For counts and positions, both a missing parameter and 0 mean 1. The erase commands read
    // theirs again, because there 0 is a choice of its own.
    int n = std::max(1, param(0, 1));
    switch (b) {
    // The region's edge stops the cursor unless it started beyond it. With the region at rows 2 to
    // 5, ten up from row 4 ends at 2, but from row 1 it ends at 0.
    case 'A': cr_ = std::max(cr_ < top_ ? 0 : top_, cr_ - n); clamp_cursor(); break;
    case 'B': cr_ = std::min(cr_ > bottom_ ? rows_ - 1 : bottom_, cr_ + n); clamp_cursor(); break;
    case 'C': cc_ += n; clamp_cursor(); break;
    case 'D': cc_ -= n; clamp_cursor(); break;
    case 'E': cr_ += n; cc_ = 0; clamp_cursor(); break;
    case 'F': cr_ -= n; cc_ = 0; clamp_cursor(); break;
    case 'G': case '`': cc_ = n - 1; clamp_cursor(); break;
    case 'd': cr_ = n - 1; clamp_cursor(); break;
    case 'H': case 'f':
        cr_ = std::max(1, param(0, 1)) - 1;
        cc_ = std::max(1, param(1, 1)) - 1;
        clamp_cursor();
        break;
    case 'J': {
        int m = param(0, 0);
        if (m == 0) {
            clear_cells(cr_, cc_, cols_);
            for (int r = cr_ + 1; r < rows_; ++r) clear_cells(r, 0, cols_);
        } else if (m == 1) {
            for (int r = 0; r < cr_; ++r) clear_cells(r, 0, cols_);
            // The erased part includes the cursor's own cell, hence the + 1.
            clear_cells(cr_, 0, cc_ + 1);
        } else {
            for (int r = 0; r < rows_; ++r) clear_cells(r, 0, cols_);
        }
        wrap_pending_ = false;
        break;
    }
    case 'K': {
        int m = param(0, 0);
        if (m == 0)
            clear_cells(cr_, cc_, cols_);
        else if (m == 1)
            clear_cells(cr_, 0, cc_ + 1);
        else
            clear_cells(cr_, 0, cols_);
        wrap_pending_ = false;
        break;
    }
    case 'X': clear_cells(cr_, cc_, cc_ + n); wrap_pending_ = false; break;
    case '@': {
        VtCell* row = &grid_[cr_ * cols_];
        // No more than the cells from the cursor to the edge, or the copy below would start before
        // the cursor and leave the row.
        n = std::min(n, cols_ - cc_);
        std::copy_backward(row + cc_, row + cols_ - n, row + cols_);
        clear_cells(cr_, cc_, cc_ + n);
        wrap_pending_ = false;
        break;
    }
    case 'P': {
        VtCell* row = &grid_[cr_ * cols_];
        n = std::min(n, cols_ - cc_);
        // Here the cells move left, so a forward copy is the right one for the overlap.
        std::copy(row + cc_ + n, row + cols_, row + cc_);
        clear_cells(cr_, cols_ - n, cols_);
        wrap_pending_ = false;
        break;
    }
    case 'L':
        // Treats the cursor's row as the top of the region, so rows above it stay. Outside the
        // region no rows move, but the cursor still goes to column 0.
        if (cr_ >= top_ && cr_ <= bottom_) scroll_down(cr_, bottom_, n);
        cc_ = 0;
        wrap_pending_ = false;
        break;
    case 'M':
        if (cr_ >= top_ && cr_ <= bottom_) scroll_up(cr_, bottom_, n);
        cc_ = 0;
        wrap_pending_ = false;
        break;
    case 'S': scroll_up(top_, bottom_, n); break;
    case 'T': scroll_down(top_, bottom_, n); break;
    case 'b':
        // The stored character is already translated, and the line drawing codes lie above the
        // range print translates, so repeating one does not change it again.
        for (int i = 0; i < n; ++i) print(last_printed_);
        break;
    case 'm': sgr(); break;
    case 'r': {
        int t = std::max(1, param(0, 1)) - 1;
        // A missing bottom means the last row. A region needs at least two rows within the screen:
        // "5;10" sets rows 4 to 9, while "5;5" keeps the old region. The cursor goes to the top
        // left in both cases.
        int bo = std::max(1, param(1, rows_)) - 1;
        if (t < bo && bo < rows_) {
            top_ = t;
            bottom_ = bo;
        }
        cr_ = cc_ = 0;
        wrap_pending_ = false;
        break;
    }
    case 'h': case 'l':
        for (std::size_t i = 0; i < params_.size(); ++i)
            if (param(i, 0) == 4) insert_ = b == 'h';
        break;
    case 't': case 'n': case 'c': case 'g': break;  // window ops, reports, tab stops
    default: note_unknown(whole); break;
    }
}

void Vt::feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        auto b = static_cast<unsigned char>(data[i]);
        switch (state_) {
        case State::ground:
            // Each continuation byte adds six bits. E2 94 80 starts with 2, becomes 0x94 and then
            // 0x2500, a horizontal line, which is printed when no bytes are left to come.
            if (utf8_left_ > 0) {
                if ((b & 0xC0) == 0x80) {
                    utf8_acc_ = (utf8_acc_ << 6) | (b & 0x3F);
                    if (--utf8_left_ == 0) print(utf8_acc_);
                    continue;
                }
                // The character was cut short: it shows as one replacement character, and the byte
                // that interrupted it is then handled below as a fresh one.
                utf8_left_ = 0;
                print(0xFFFD);
            }
            if (b == 27) {
                state_ = State::esc;
            } else if (b < 0x20) {
                control(b);
            } else if (b < 0x7F) {
                print(b);
            } else if (b == 0x7F) {
            } else if ((b & 0xE0) == 0xC0) {
                utf8_acc_ = b & 0x1F;
                utf8_left_ = 1;
            } else if ((b & 0xF0) == 0xE0) {
                utf8_acc_ = b & 0x0F;
                utf8_left_ = 2;
            } else if ((b & 0xF8) == 0xF0) {
                utf8_acc_ = b & 0x07;
                utf8_left_ = 3;
            } else {
                print(0xFFFD);
            }
            break;
        case State::esc:
            // Control bytes inside a sequence act at once and the sequence goes on after them; a
            // second ESC simply starts it again.
            if (b < 0x20 && b != 27)
                control(b);
            else if (b != 27)
                esc_final(b);
            break;
        case State::esc_charset:
            // Only the set chosen with ( affects printing; for the other three the byte is read
            // and dropped so that it does not appear as text.
            if (charset_target_ == '(') dec_graphics_ = b == '0';
            state_ = State::ground;
            break;
        case State::csi:
            // An ESC abandons the unfinished sequence and starts a new one.
            if (b == 27) {
                state_ = State::esc;
            } else if (b < 0x20) {
                control(b);
            } else if (b >= 0x40 && b <= 0x7E) {
                csi_final(b);
            } else {
                seq_ += static_cast<char>(b);
            }
            break;
        case State::osc:
            // These strings may end with BEL or with ESC and a backslash. After an ESC followed by
            // something else the string continues.
            if (b == 7)
                state_ = State::ground;
            else if (b == 27)
                state_ = State::osc_esc;
            break;
        case State::osc_esc:
            state_ = b == '\\' ? State::ground : State::osc;
            break;
        case State::string:
            if (b == 27) state_ = State::string_esc;
            break;
        case State::string_esc:
            state_ = b == '\\' ? State::ground : State::string;
            break;
        }
    }
}

}  // namespace bench
