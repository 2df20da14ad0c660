#include "terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cp437.h"
#include "keys.h"
#include "signals.h"

namespace console {
namespace {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, light grey) in the
// terminal's ANSI order.
constexpr short ansi_of_pc[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN,   COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Where the terminal cannot show Unicode: line drawing through the terminal's alternate
// character set, letters without their accents, anything else as '?'.
chtype ascii_fallback(std::uint8_t ch) {
    char32_t g = cp437_glyphs[ch];
    if (g >= 0x20 && g < 0x7F) return static_cast<chtype>(g);
    switch (g) {
    case 0x2500: case 0x2550: return ACS_HLINE;
    case 0x2502: case 0x2551: return ACS_VLINE;
    case 0x250C: case 0x2554: return ACS_ULCORNER;
    case 0x2510: case 0x2557: return ACS_URCORNER;
    case 0x2514: case 0x255A: return ACS_LLCORNER;
    case 0x2518: case 0x255D: return ACS_LRCORNER;
    case 0x251C: case 0x2560: return ACS_LTEE;
    case 0x2524: case 0x2563: return ACS_RTEE;
    case 0x252C: case 0x2566: return ACS_TTEE;
    case 0x2534: case 0x2569: return ACS_BTEE;
    case 0x253C: case 0x256C: return ACS_PLUS;
    case 0x2191: return ACS_UARROW;
    case 0x2193: return ACS_DARROW;
    case 0x2192: return ACS_RARROW;
    case 0x2190: return ACS_LARROW;
    case 0x2591: case 0x2592: case 0x2593: return ACS_CKBOARD;
    case 0x2588: return ACS_BLOCK;
    case 0x00A0: return ' ';
    case 0x00E4: case 0x00E0: case 0x00E1: case 0x00E2: case 0x00E5: return 'a';
    case 0x00F6: case 0x00F2: case 0x00F3: case 0x00F4: return 'o';
    case 0x00FC: case 0x00F9: case 0x00FA: case 0x00FB: return 'u';
    case 0x00C4: case 0x00C5: return 'A';
    case 0x00D6: return 'O';
    case 0x00DC: return 'U';
    case 0x00DF: return 's';
    case 0x00E9: case 0x00E8: case 0x00EA: case 0x00EB: return 'e';
    default: return '?';
    }
}

}  // namespace

struct TerminalPresenter::Impl {
    SCREEN* term = nullptr;
    bool utf8 = false;
    bool colour = false;
    bool sixteen = false;
    short pair_of[16][8] = {};
    short next_pair = 1;

    Cell shown[Screen::rows][Screen::cols];
    bool full_redraw = true;
    bool too_small = false;
    int cursor_state = -1;

    KeyDecoder decoder;
    int signal_fd = -1;
    bool input_ended = false;    // no more keys will come
    bool terminal_gone = false;  // nobody is left to see the screen
    bool quit = false;           // asked to end: leave as ESC does
    int quit_signal = 0;         // the signal that asked
    termios saved_modes{};

    Impl();
    ~Impl();

    void style(std::uint8_t attr, attr_t& attrs, short& pair);
    void put_cell(int row, int col, Cell c);
    void show(Screen& screen);
    void draw_notice();
    void handle_signals(Screen& screen);
    void resize();
};

TerminalPresenter::Impl::Impl() {
    std::setlocale(LC_ALL, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    tcgetattr(STDIN_FILENO, &saved_modes);

    term = newterm(nullptr, stdout, stdin);
    if (!term) throw std::runtime_error("Terminaltyp unbekannt (TERM prüfen)");
    set_term(term);
    char* cup = tigetstr("cup");
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(term);
        term = nullptr;
        throw std::runtime_error("das Terminal kann den Cursor nicht setzen (TERM prüfen)");
    }
    decoder = KeyDecoder(terminfo_key_sequences(), utf8);
    if (vt_shift_state(STDIN_FILENO) >= 0)
        decoder.set_shift_state([] { return vt_shift_state(STDIN_FILENO); });
    set_escdelay(25);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    typeahead(-1);  // the key loop itself holds output back while keys are queued
    leaveok(stdscr, FALSE);

    if (has_colors()) {
        start_color();
        colour = true;
        sixteen = COLORS >= 16;
        // ncurses ends every update by going back to colour pair 0. As the terminal's own
        // colours that costs one short sequence instead of three; blanks and the notice keep
        // light grey on black through the window's background.
        if (use_default_colors() == OK) {
            attr_t attrs;
            short pair;
            style(0x07, attrs, pair);
            bkgdset(' ' | attrs | COLOR_PAIR(pair));
        }
    }

    signal_fd = signals::install();
    // Should the program die, these give the terminal back: full-screen mode, keypad mode,
    // cursor and colours as they were.
    std::string leave;
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        char* seq = tigetstr(cap);
        if (seq && seq != reinterpret_cast<char*>(-1)) leave += seq;
    }
    signals::set_emergency_restore(saved_modes, leave);

    resize();
}

TerminalPresenter::Impl::~Impl() {
    if (term) {
        if (!isendwin()) endwin();
        delscreen(term);
    }
    signals::uninstall();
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

void TerminalPresenter::Impl::put_cell(int row, int col, Cell c) {
    attr_t attrs;
    short pair;
    style(c.attr, attrs, pair);
    if (utf8) {
        wchar_t w[2] = {static_cast<wchar_t>(cp437_glyphs[c.ch]), L'\0'};
        cchar_t cc;
        setcchar(&cc, w, attrs, pair, nullptr);
        mvadd_wch(row - 1, col - 1, &cc);
    } else {
        mvaddch(row - 1, col - 1, ascii_fallback(c.ch) | attrs | COLOR_PAIR(pair));
    }
}

void TerminalPresenter::Impl::draw_notice() {
    erase();
    attrset(A_NORMAL);
    if (utf8) {
        mvaddwstr(0, 0, L"Quorvel braucht mindestens 80×25 Zeichen.");
        mvaddwstr(1, 0, L"Bitte das Fenster vergrößern.");
    } else {
        mvaddstr(0, 0, "Quorvel braucht mindestens 80x25 Zeichen.");
        mvaddstr(1, 0, "Bitte das Fenster vergroessern.");
    }
}

void TerminalPresenter::Impl::resize() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    too_small = LINES < Screen::rows || COLS < Screen::cols;
    erase();
    clearok(curscr, TRUE);
    full_redraw = true;
    cursor_state = -1;
    if (too_small) draw_notice();
}

void TerminalPresenter::Impl::show(Screen& screen) {
    std::uint32_t dirty = screen.take_dirty_rows();
    if (screen.take_beeps() > 0) beep();
    if (too_small) {
        curs_set(0);
        cursor_state = -1;
        wnoutrefresh(stdscr);
        doupdate();
        return;
    }
    if (full_redraw) dirty = (1u << Screen::rows) - 1;
    for (int row = 1; row <= Screen::rows; ++row) {
        if (!(dirty & (1u << (row - 1)))) continue;
        for (int col = 1; col <= Screen::cols; ++col) {
            const Cell& c = screen.at(col, row);
            Cell& s = shown[row - 1][col - 1];
            if (!full_redraw && s == c) continue;
            put_cell(row, col, c);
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
}

void TerminalPresenter::Impl::handle_signals(Screen& screen) {
    unsigned char sigs[64];
    ssize_t n;
    bool redraw = false;
    while ((n = read(signal_fd, sigs, sizeof sigs)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            switch (sigs[i]) {
            case SIGWINCH:
                redraw = true;
                break;
            case SIGCONT:
                // Resumed from outside: whoever had the terminal meanwhile may have changed it.
                reset_prog_mode();
                redraw = true;
                break;
            case SIGTSTP:
                // Only sent from outside (the keyboard's Ctrl+Z is a key): step aside properly.
                endwin();
                kill(getpid(), SIGSTOP);
                reset_prog_mode();
                redraw = true;
                break;
            case SIGHUP:
                terminal_gone = true;
                input_ended = true;
                quit = true;
                quit_signal = SIGHUP;
                break;
            default:  // SIGTERM, SIGINT, SIGQUIT
                quit = true;
                if (!quit_signal) quit_signal = sigs[i];
                break;
            }
        }
    }
    if (redraw && !terminal_gone) {
        resize();
        show(screen);
    }
}

TerminalPresenter::TerminalPresenter() : impl_(std::make_unique<Impl>()) {}
TerminalPresenter::~TerminalPresenter() = default;

int TerminalPresenter::ended_by_signal() const { return impl_->quit_signal; }

int TerminalPresenter::read_key(Screen& screen) {
    Impl& t = *impl_;
    for (;;) {
        int code = t.decoder.next();
        if (code >= 0) return code;
        // Asked to end, or no keyboard any more: leave the way ESC does, which saves.
        if (t.quit || t.input_ended) return 27;

        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {t.signal_fd, POLLIN, 0}};
        // Keys already queued are taken without showing the frames in between.
        int ready = poll(fds, 2, 0);
        if (ready == 0) {
            t.show(screen);
            ready = poll(fds, 2, t.decoder.waiting() ? 25 : -1);
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            t.input_ended = t.terminal_gone = true;
            continue;
        }
        if (ready == 0) {
            t.decoder.flush_pending();
            continue;
        }
        if (fds[1].revents & POLLIN) t.handle_signals(screen);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            unsigned char buf[4096];
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n > 0)
                t.decoder.feed(buf, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                t.input_ended = t.terminal_gone = true;
        }
    }
}

void TerminalPresenter::pause(Screen& screen, unsigned milliseconds) {
    Impl& t = *impl_;
    if (t.terminal_gone) return;  // nobody is left to read it
    t.show(screen);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return;
        pollfd fd = {t.signal_fd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) > 0) t.handle_signals(screen);
        if (t.terminal_gone) return;
    }
}

void TerminalPresenter::finish(const Screen& screen) {
    Impl& t = *impl_;
    if (!t.terminal_gone) {
        // Terminals without a separate full-screen buffer (the Linux console) would keep the
        // last picture above the lines left below; the screen is clear by now, so clear it.
        erase();
        move(0, 0);
        refresh();
    }
    endwin();
    signals::uninstall();
    if (t.terminal_gone) return;
    // Keys typed while the program was finishing belong to it, not to the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);

    // The screen's last lines, from the first one written down to the cursor, stay readable.
    int first = 1;
    auto blank_row = [&](int row) {
        for (int col = 1; col <= Screen::cols; ++col)
            if (screen.at(col, row).ch != ' ' && screen.at(col, row).ch != 0) return false;
        return true;
    };
    int last = screen.cursor_row();
    while (first < last && blank_row(first)) ++first;
    std::string out;
    for (int row = first; row <= last; ++row) {
        std::string line;
        for (int col = 1; col <= Screen::cols; ++col) {
            std::uint8_t ch = screen.at(col, row).ch;
            if (t.utf8)
                append_utf8(line, cp437_glyphs[ch]);
            else {
                chtype c = ascii_fallback(ch);
                line += (c & A_CHARTEXT) == c ? static_cast<char>(c) : '+';
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (row == last && line.empty()) break;
        out += line;
        out += '\n';
    }
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace console
