// The terminal presenter's display: the screen model's cells as ncurses cells, sent when the
// program is about to wait.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "terminal_impl.h"
#include "window_size.h"

namespace console {
namespace {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, light grey) in the
// terminal's ANSI order.
constexpr short ansi_of_pc[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

void TerminalPresenter::Impl::set_up_colours() {
    if (!has_colors()) return;
    start_color();
    colour = true;
    sixteen = COLORS >= 16;
    // ncurses ends every update by going back to colour pair 0. As the terminal's own colours
    // that costs one short sequence instead of three; blanks and the notice keep light grey on
    // black through the window's background.
    if (use_default_colors() == OK) {
        attr_t attrs;
        short pair;
        style(0x07, attrs, pair);
        bkgdset(' ' | attrs | COLOR_PAIR(pair));
    }
}

void TerminalPresenter::Impl::style(std::uint8_t attr, attr_t& attrs, short& pair) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    pair = 0;
    if (!colour) {
        if (bg != 0) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        return;
    }
    int fgc = ansi_of_pc[fg & 7];
    if (fg & 8) {
        // Bright foregrounds: the bright colour where there are 16, bold where there are 8.
        if (sixteen)
            fgc += 8;
        else
            attrs |= A_BOLD;
    }
    short& p = pair_of[fgc][bg];
    if (p == 0 && next_pair < COLOR_PAIRS && next_pair < 0x7FFF) {
        init_pair(next_pair, static_cast<short>(fgc), ansi_of_pc[bg]);
        p = next_pair++;
    }
    pair = p;
}

void TerminalPresenter::Impl::put_cell(int row, int col, ShownCell c) {
    attr_t attrs;
    short pair;
    style(c.attr, attrs, pair);
    const ShownGlyph& g = glyphs.shown(c);
    if (g.kind == ShownGlyph::line) {
        // The terminal's own line drawing; ncurses has - | + for a terminal without it.
        mvaddch(row - 1, col - 1, NCURSES_ACS(static_cast<char>(g.code)) | attrs | COLOR_PAIR(pair));
    } else {
        wchar_t w[2] = {static_cast<wchar_t>(g.code), L'\0'};
        cchar_t cc;
        setcchar(&cc, w, attrs, pair, nullptr);
        mvadd_wch(row - 1, col - 1, &cc);
    }
}

void TerminalPresenter::Impl::put_row(int row, const Screen& screen) {
    bool changed = full_redraw;
    for (int col = 1; col <= Screen::cols; ++col) {
        Cell& s = shown[row - 1][col - 1];
        changed = changed || !(s == screen.at(col, row));
        s = screen.at(col, row);
    }
    // A stand-in of two letters moves what follows it: the whole row goes out again, and
    // ncurses sends only the cells that differ.
    if (!changed) return;
    const ShownRow cells = lay_out_row(screen, row, glyphs);
    for (int col = 1; col <= Screen::cols; ++col) put_cell(row, col, cells[col - 1]);
}

void TerminalPresenter::Impl::draw_notice() {
    erase();
    attrset(A_NORMAL);
    const wchar_t* lines[] = {L"Quorvel braucht mindestens 80×25 Zeichen.", L"Bitte das Fenster vergrößern.",
                              L"ESC beendet das Programm."};
    // As they are where the character set has them, else in ASCII.
    bool as_they_are = true;
    for (const wchar_t* line : lines) as_they_are = as_they_are && std::wcstombs(nullptr, line, 0) != static_cast<std::size_t>(-1);
    int row = 0;
    for (const wchar_t* line : lines) {
        if (as_they_are)
            mvaddwstr(row++, 0, line);
        else
            mvaddstr(row++, 0, ascii_text(line).c_str());
    }
}

void TerminalPresenter::Impl::resize() {
    struct winsize ws = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        int rows = ws.ws_row, cols = ws.ws_col;
        usable_size(rows, cols);
        resize_term(rows, cols);
    }
    too_small = LINES < Screen::rows || COLS < Screen::cols;
    erase();
    clearok(curscr, TRUE);
    full_redraw = true;
    cursor_state = -1;
    if (too_small) draw_notice();
}

void TerminalPresenter::Impl::show(Screen& screen) {
    // While the terminal has not taken the last frame, the next one waits: it is drawn from
    // the screen as it then stands, and a stalled terminal never makes output pile up.
    frame_owed = out.pending();
    if (frame_owed) return;
    std::uint32_t dirty = screen.take_dirty_rows();
    if (screen.take_beeps() > 0) beep();
    if (too_small) {
        curs_set(0);
        cursor_state = -1;
        wnoutrefresh(stdscr);
        doupdate();
        send_output();
        return;
    }
    if (full_redraw) dirty = (1u << Screen::rows) - 1;
    for (int row = 1; row <= Screen::rows; ++row) {
        if (!(dirty & (1u << (row - 1)))) continue;
        if (!glyphs.one_cell_each()) {
            put_row(row, screen);
            continue;
        }
        for (int col = 1; col <= Screen::cols; ++col) {
            const Cell& c = screen.at(col, row);
            Cell& s = shown[row - 1][col - 1];
            if (!full_redraw && s == c) continue;
            put_cell(row, col, {c.ch, 0, c.attr});
            s = c;
        }
    }
    full_redraw = false;
    int want = screen.cursor_visible() ? 1 : 0;
    if (want != cursor_state) {
        curs_set(want);
        cursor_state = want;
    }
    // A hidden cursor is left where the update ends: moving it costs bytes nobody sees.
    leaveok(stdscr, want == 0);
    move(screen.cursor_row() - 1, screen.cursor_col() - 1);
    wnoutrefresh(stdscr);
    doupdate();
    send_output();
}

}  // namespace console

namespace console {

void TerminalPresenter::Impl::send_output() {
    // A terminal that takes no bytes at all any more has hung up.
    if (!out.write_some()) terminal_gone = input_ended = true;
}

}  // namespace console
