/*
 * Keeps the text screen in memory. Bytes enter through put(), which stamps each printable one with
 * the current attribute, advances the cursor inside the window and marks the row dirty. The dirty
 * bits gather until take_dirty_rows() hands them over and clears them, so several changes to a row
 * merge into one. Clearing, wrapping and scrolling stay within the bounds window() last accepted.
 */
#include "screen.h"

namespace console {

Screen::Screen() = default;

void Screen::window(int left, int top, int right, int bottom) {
    // A window that does not fit the screen is ignored, as the PC console did.
    if (left < 1 || top < 1 || right > cols || bottom > rows || left > right || top > bottom)
        return;
    wl_ = left;
    wt_ = top;
    wr_ = right;
    wb_ = bottom;
    cx_ = left;
    cy_ = top;
    wrap_pending_ = false;
}

void Screen::clrscr() {
    for (int y = wt_; y <= wb_; ++y) {
        for (int x = wl_; x <= wr_; ++x) cells_[y - 1][x - 1] = Cell{' ', attr_};
        dirty_ |= 1u << (y - 1);
    }
    cx_ = wl_;
    cy_ = wt_;
    wrap_pending_ = false;
}

// Replaces bits 0-3 and 7 and keeps the background in bits 4-6: with attr_ 0x17, textcolor(14)
// gives 0x1E.
void Screen::textcolor(int c) {
    attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (c & 0x8F));
}

void Screen::textbackground(int c) {
    attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((c * 16) & 0x70));
}

void Screen::set_cursor_visible(bool visible) { cursor_visible_ = visible; }

void Screen::scroll_up() {
    for (int y = wt_; y < wb_; ++y) {
        for (int x = wl_; x <= wr_; ++x) cells_[y - 1][x - 1] = cells_[y][x - 1];
        dirty_ |= 1u << (y - 1);
    }
    for (int x = wl_; x <= wr_; ++x) cells_[wb_ - 1][x - 1] = Cell{' ', attr_};
    dirty_ |= 1u << (wb_ - 1);
}

void Screen::next_row() {
    if (++cy_ > wb_) {
        scroll_up();
        cy_ = wb_;
    }
}

void Screen::resolve_wrap() {
    if (!wrap_pending_) return;
    wrap_pending_ = false;
    cx_ = wl_;
    next_row();
}

void Screen::put(std::uint8_t byte) {
    switch (byte) {
        case 13:
            wrap_pending_ = false;
            cx_ = wl_;
            return;
        case 10:
            // After a full row a bare 10 moves down twice, once for the held wrap and once for
            // itself; a 13 before it cancels the wrap, so 13, 10 moves down once.
            resolve_wrap();
            next_row();
            return;
        case 7:
            ++beeps_;
            return;
        case 8:
            resolve_wrap();
            if (cx_ > wl_) --cx_;
            return;
        default:
            resolve_wrap();
            cells_[cy_ - 1][cx_ - 1] = Cell{byte, attr_};
            dirty_ |= 1u << (cy_ - 1);
            if (cx_ < wr_)
                ++cx_;
            else
                wrap_pending_ = true;
            return;
    }
}

std::uint32_t Screen::take_dirty_rows() {
    std::uint32_t d = dirty_;
    dirty_ = 0;
    return d;
}

int Screen::take_beeps() {
    int b = beeps_;
    beeps_ = 0;
    return b;
}

}  // namespace console
