#include "model.h"

#include <algorithm>

#include "app/quorvel.h"
#include "console/cp437.h"
#include "support/headless.h"
#include "support/grid.h"

namespace bench {

using support::Attributes;
using support::Cell;
using support::Grid;

namespace {

// A cell as it looks: its character and its colours as seen.
struct Look {
    std::string ch;
    Attributes attr;
    bool operator==(const Look&) const = default;
};

Look look(const Cell& c) {
    Look l{c.ch, c};
    if (l.attr.fg < 0) l.attr.fg = 7;
    if (l.attr.bg < 0) l.attr.bg = 0;
    if (l.attr.reverse) {
        std::swap(l.attr.fg, l.attr.bg);
        l.attr.reverse = false;
    }
    if (c.blank()) l.attr.fg = 0;
    return l;
}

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
std::size_t sgr_length(const Attributes& from, const Attributes& to) {
    auto build = [&](const Attributes& base, bool reset) {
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
    return std::min(build(from, false), build(Attributes{}, true));
}

}  // namespace

std::vector<console::Screen> program_screens(const std::vector<int>& keys,
                                             const std::vector<std::size_t>& reads) {
    console::screen() = console::Screen{};
    console::HeadlessPresenter p(keys);
    console::attach(&p);
    app::run();
    console::attach(nullptr);
    std::vector<console::Screen> shots;
    for (std::size_t r : reads) shots.push_back(r < p.key_reads.size() ? p.key_reads[r] : console::Screen{});
    return shots;
}

Grid terminal_view(const console::Screen& s) {
    Grid g(console::Screen::cols, console::Screen::rows);
    for (int row = 1; row <= console::Screen::rows; ++row)
        for (int col = 1; col <= console::Screen::cols; ++col) {
            const console::Cell& m = s.at(col, row);
            Cell& c = g.at(col, row);
            c.ch = support::utf8(console::cp437_glyphs[m.ch]);
            c.fg = support::ansi_colour(m.attr & 0x0F);
            c.bg = support::ansi_colour((m.attr >> 4) & 7);
            c.blink = (m.attr & 0x80) != 0;
        }
    g.cursor_visible = s.cursor_visible();
    return g;
}

bool looks_same(const Cell& a, const Cell& b) { return look(a) == look(b); }

bool shows(const TerminalEmulator& terminal, const Grid& want) {
    // Asked after every piece of output: cell by cell, so that a screen still being drawn is
    // told at its first wrong cell.
    if (terminal.cursor_visible() != want.cursor_visible) return false;
    for (int row = 1; row <= want.rows(); ++row)
        for (int col = 1; col <= want.cols(); ++col)
            if (!looks_same(terminal.cell(col, row), want.at(col, row))) return false;
    return true;
}

std::string first_difference(const Grid& shown, const Grid& want) {
    for (int row = 1; row <= want.rows(); ++row)
        for (int col = 1; col <= want.cols(); ++col) {
            Look a = look(shown.at(col, row));
            Look b = look(want.at(col, row));
            if (!(a == b))
                return "row " + std::to_string(row) + " column " + std::to_string(col) + ": shows \"" + a.ch +
                       "\" colours " + std::to_string(a.attr.fg) + "/" + std::to_string(a.attr.bg) +
                       ", should be \"" + b.ch + "\" colours " + std::to_string(b.attr.fg) + "/" +
                       std::to_string(b.attr.bg);
        }
    if (shown.cursor_visible != want.cursor_visible)
        return std::string("the cursor is ") + (shown.cursor_visible ? "shown" : "hidden");
    return "none";
}

std::size_t changed_cells(const Grid& before, const Grid& after) {
    std::size_t n = 0;
    for (int row = 1; row <= after.rows(); ++row)
        for (int col = 1; col <= after.cols(); ++col)
            if (!looks_same(before.at(col, row), after.at(col, row))) ++n;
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
std::size_t cell_length(Attributes& pen, const Cell& want) {
    std::size_t n = 0;
    Cell p;
    static_cast<Attributes&>(p) = pen;
    p.ch = want.ch;
    if (!looks_same(p, want)) {
        Attributes target = want;
        if (want.blank()) target.fg = pen.fg;  // a blank's foreground is not seen
        n += sgr_length(pen, target);
        pen = target;
    }
    return n + want.ch.size();
}

}  // namespace

std::size_t least_bytes(const Grid& before, const Attributes& start_pen, const Grid& after, bool cheapest_moves) {
    // 0-based rows and columns here, as the cursor moves count them.
    auto changed = [&](int r, int c) { return !looks_same(before.at(c + 1, r + 1), after.at(c + 1, r + 1)); };
    auto cell = [&](int r, int c) -> const Cell& { return after.at(c + 1, r + 1); };
    std::size_t n = 0;
    Attributes pen = start_pen;
    int cr = before.cursor_row - 1, cc = before.cursor_col - 1;
    for (int r = 0; r < after.rows(); ++r) {
        for (int c = 0; c < after.cols();) {
            if (!changed(r, c)) {
                ++c;
                continue;
            }
            int end = c;
            while (end < after.cols() && changed(r, end)) ++end;
            if (!cheapest_moves) {
                n += cup_length(r, c);
            } else {
                std::size_t move = move_length(cr, cc, r, c);
                if (cr == r && cc < c) {
                    // Or write the unchanged cells in between again.
                    Attributes gap_pen = pen;
                    std::size_t gap = 0;
                    for (int x = cc; x < c; ++x) gap += cell_length(gap_pen, cell(r, x));
                    if (gap < move) {
                        move = gap;
                        pen = gap_pen;
                    }
                }
                n += move;
            }
            for (int x = c; x < end; ++x) n += cell_length(pen, cell(r, x));
            cr = r;
            cc = std::min(end, after.cols() - 1);
            c = end;
        }
    }
    if (after.cursor_visible) {
        const int row = after.cursor_row - 1, col = after.cursor_col - 1;
        if (!cheapest_moves && (row != cr || col != cc)) n += cup_length(row, col);
        if (cheapest_moves) n += move_length(cr, cc, row, col);
    }
    if (after.cursor_visible != before.cursor_visible) n += 6;  // ESC [ ? 2 5 h/l
    return n;
}

}  // namespace bench
