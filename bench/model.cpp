#include "model.h"

#include <algorithm>
#include <deque>

#include "app/quorvel.h"
#include "console/cp437.h"
#include "console/presenter.h"

namespace bench {
namespace {

// Keys from a script (ESC when it runs out, which leads the program out); the screen is kept
// only at the reads asked for, so long scripts cost no memory.
class Snapshots : public console::Presenter {
public:
    Snapshots(const std::vector<int>& keys, const std::vector<std::size_t>& reads)
        : keys_(keys.begin(), keys.end()), reads_(reads), shots_(reads.size()) {}

    int read_key(console::Screen& screen) override {
        screen.take_dirty_rows();
        screen.take_beeps();
        for (std::size_t i = 0; i < reads_.size(); ++i)
            if (reads_[i] == count_) shots_[i] = screen;
        ++count_;
        if (keys_.empty()) return 27;
        int k = keys_.front();
        keys_.pop_front();
        return k;
    }
    void pause(console::Screen& screen, unsigned) override {
        screen.take_dirty_rows();
        screen.take_beeps();
    }
    std::vector<console::Screen> take() { return std::move(shots_); }

private:
    std::deque<int> keys_;
    std::vector<std::size_t> reads_;
    std::vector<console::Screen> shots_;
    std::size_t count_ = 0;
};

// PC colour numbers 0-7 in ANSI order.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

VtCell normalised(VtCell c) {
    if (c.fg < 0) c.fg = 7;
    if (c.bg < 0) c.bg = 0;
    if (c.reverse) {
        std::swap(c.fg, c.bg);
        c.reverse = false;
    }
    if (c.ch == ' ') c.fg = 0;
    return c;
}

std::size_t utf8_length(char32_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4; }

std::size_t digits(int n) { return std::to_string(n).size(); }

std::size_t cup_length(int row, int col) { return 4 + digits(row + 1) + digits(col + 1); }

std::string colour_code(int base, int colour) {
    if (colour < 0) return std::to_string(base + 9);
    if (colour < 8) return std::to_string(base + colour);
    if (colour < 16) return std::to_string(base + 60 + colour - 8);
    return std::to_string(base + 8) + ";5;" + std::to_string(colour);
}

// The shortest SGR sequence that turns pen `from` into `to`: only the parts that differ, or a
// reset followed by everything `to` has.
std::size_t sgr_length(const VtCell& from, const VtCell& to) {
    auto build = [&](const VtCell& base, bool reset) {
        std::vector<std::string> parts;
        if (reset) parts.push_back("0");
        if (to.bold != base.bold) parts.push_back(to.bold ? "1" : "22");
        if (to.blink != base.blink) parts.push_back(to.blink ? "5" : "25");
        if (to.reverse != base.reverse) parts.push_back(to.reverse ? "7" : "27");
        if (to.fg != base.fg) parts.push_back(colour_code(30, to.fg));
        if (to.bg != base.bg) parts.push_back(colour_code(40, to.bg));
        if (parts.empty()) return std::size_t{0};
        std::size_t n = 3;  // ESC [ ... m
        for (const auto& p : parts) n += p.size();
        return n + parts.size() - 1;
    };
    return std::min(build(from, false), build(VtCell{}, true));
}

}  // namespace

std::vector<console::Screen> program_screens(const std::vector<int>& keys,
                                             const std::vector<std::size_t>& reads) {
    console::screen() = console::Screen{};
    Snapshots p(keys, reads);
    console::attach(&p);
    app::run();
    console::attach(nullptr);
    return p.take();
}

VtCell terminal_cell(const console::Cell& c) {
    VtCell v;
    v.ch = console::cp437_glyphs[c.ch];
    int fg = c.attr & 0x0F;
    v.fg = ansi_of_pc[fg & 7] + ((fg & 8) ? 8 : 0);
    v.bg = ansi_of_pc[(c.attr >> 4) & 7];
    v.blink = (c.attr & 0x80) != 0;
    return v;
}

bool looks_same(const VtCell& a, const VtCell& b) { return normalised(a) == normalised(b); }

bool shows(const Vt& vt, const console::Screen& s) {
    if (vt.cursor_visible() != s.cursor_visible()) return false;
    for (int r = 0; r < console::Screen::rows; ++r)
        for (int c = 0; c < console::Screen::cols; ++c)
            if (!looks_same(vt.at(r, c), terminal_cell(s.at(c + 1, r + 1)))) return false;
    return true;
}

std::string first_difference(const Vt& vt, const console::Screen& s) {
    for (int r = 0; r < console::Screen::rows; ++r)
        for (int c = 0; c < console::Screen::cols; ++c) {
            VtCell a = normalised(vt.at(r, c));
            VtCell b = normalised(terminal_cell(s.at(c + 1, r + 1)));
            if (!(a == b))
                return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                       ": shows U+" + std::to_string(static_cast<unsigned>(a.ch)) + " colours " +
                       std::to_string(a.fg) + "/" + std::to_string(a.bg) + ", should be U+" +
                       std::to_string(static_cast<unsigned>(b.ch)) + " colours " +
                       std::to_string(b.fg) + "/" + std::to_string(b.bg);
        }
    if (vt.cursor_visible() != s.cursor_visible())
        return std::string("the cursor is ") + (vt.cursor_visible() ? "shown" : "hidden");
    return "none";
}

Grid snapshot(const Vt& vt) {
    Grid g;
    g.rows = vt.rows();
    g.cols = vt.cols();
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) g.cells.push_back(vt.at(r, c));
    g.cursor_row = vt.cursor_row();
    g.cursor_col = vt.cursor_col();
    g.cursor_visible = vt.cursor_visible();
    g.pen = vt.pen();
    return g;
}

std::size_t changed_cells(const Grid& before, const Grid& after) {
    std::size_t n = 0;
    for (int r = 0; r < after.rows; ++r)
        for (int c = 0; c < after.cols; ++c)
            if (!looks_same(before.at(r, c), after.at(r, c))) ++n;
    return n;
}

namespace {

// The shortest way for the cursor from (r0, c0) to (r1, c1): a cursor position sequence, or a
// row move (VPA, CUU/CUD, reverse index) plus a column move (HPA, CUF/CUB, backspaces, carriage
// return), or carriage return and line feeds then a column move. A line feed alone is no move
// down: the terminal driver sends it as CR LF.
std::size_t move_length(int r0, int c0, int r1, int c1) {
    if (r0 == r1 && c0 == c1) return 0;
    auto csi_n = [](int n) { return n == 1 ? std::size_t{3} : 3 + digits(n); };  // ESC [ n X
    std::size_t horizontal = 0;
    if (c1 != c0) {
        horizontal = 3 + digits(c1 + 1);  // HPA
        if (c1 > c0) horizontal = std::min(horizontal, csi_n(c1 - c0));
        if (c1 < c0) horizontal = std::min({horizontal, static_cast<std::size_t>(c0 - c1), csi_n(c0 - c1)});
        if (c1 == 0) horizontal = 1;
        else horizontal = std::min(horizontal, 1 + csi_n(c1));  // CR, then right
    }
    std::size_t vertical = 0;
    if (r1 != r0) {
        vertical = 3 + digits(r1 + 1);  // VPA
        if (r1 > r0) vertical = std::min(vertical, csi_n(r1 - r0));
        if (r1 < r0) vertical = std::min({vertical, 2 * static_cast<std::size_t>(r0 - r1), csi_n(r0 - r1)});
    }
    std::size_t cup = (r1 == 0 && c1 == 0) ? 3 : cup_length(r1, c1);
    std::size_t best = std::min(cup, vertical + horizontal);
    if (r1 > r0) {  // CR LF per row, then right from the left column
        std::size_t right = c1 == 0 ? 0 : csi_n(c1);
        best = std::min(best, 2 * static_cast<std::size_t>(r1 - r0) + right);
    }
    return best;
}

// Writes one cell: the SGR change it needs from `pen`, then its bytes.
std::size_t cell_length(VtCell& pen, const VtCell& want) {
    std::size_t n = 0;
    VtCell p = pen;
    p.ch = want.ch;
    if (!looks_same(p, want)) {
        VtCell target = want;
        if (want.ch == ' ') target.fg = pen.fg;  // a blank's foreground is not seen
        n += sgr_length(pen, target);
        pen = target;
    }
    return n + utf8_length(want.ch);
}

}  // namespace

std::size_t least_bytes(const Grid& before, const Grid& after, bool cheapest_moves) {
    std::size_t n = 0;
    VtCell pen = before.pen;
    int cr = before.cursor_row, cc = before.cursor_col;
    for (int r = 0; r < after.rows; ++r) {
        for (int c = 0; c < after.cols;) {
            if (looks_same(before.at(r, c), after.at(r, c))) {
                ++c;
                continue;
            }
            int end = c;
            while (end < after.cols && !looks_same(before.at(r, end), after.at(r, end))) ++end;
            if (!cheapest_moves) {
                n += cup_length(r, c);
            } else {
                std::size_t move = move_length(cr, cc, r, c);
                if (cr == r && cc < c) {
                    // Or write the unchanged cells in between again.
                    VtCell gap_pen = pen;
                    std::size_t gap = 0;
                    for (int x = cc; x < c; ++x) gap += cell_length(gap_pen, after.at(r, x));
                    if (gap < move) {
                        move = gap;
                        pen = gap_pen;
                    }
                }
                n += move;
            }
            for (int x = c; x < end; ++x) n += cell_length(pen, after.at(r, x));
            cr = r;
            cc = std::min(end, after.cols - 1);
            c = end;
        }
    }
    if (after.cursor_visible) {
        if (!cheapest_moves && (after.cursor_row != cr || after.cursor_col != cc))
            n += cup_length(after.cursor_row, after.cursor_col);
        if (cheapest_moves) n += move_length(cr, cc, after.cursor_row, after.cursor_col);
    }
    if (after.cursor_visible != before.cursor_visible) n += 6;  // ESC [ ? 2 5 h/l
    return n;
}

}  // namespace bench
