// The terminal presenter's life cycle: taking the terminal over, and giving it back.
#include "terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "sign_off.h"
#include "signals.h"
#include "terminal_impl.h"
#include "terminal_description.h"
#include "terminfo.h"
#include "vtshift.h"
#include "window_size.h"

namespace console {
namespace {

// How long the terminal gets to take the last output when the program is ending anyway
// (asked to by a signal), and how long it may stall at the end of an ordinary exit.
constexpr int ending_wait_ms = 1000;
constexpr int exit_total_wait_ms = 30000;

// An environment variable set (or removed) for a while, then put back as it was.
class TemporaryEnv {
public:
    TemporaryEnv(const char* name, int value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value > 0)
            setenv(name, std::to_string(value).c_str(), 1);
        else
            unsetenv(name);
    }
    ~TemporaryEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    TemporaryEnv(const TemporaryEnv&) = delete;
    TemporaryEnv& operator=(const TemporaryEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

SCREEN* new_screen(FILE* out, WindowSize described) {
    // ncurses sizes its screen before it can be told otherwise, from LINES and COLUMNS before
    // the terminal's own size and the description's: it is given the size worked out here
    // through those variables, so that none of them can make it allocate for more.
    struct winsize ws = {};
    bool reported = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0;
    WindowSize size = start_size(reported ? &ws : nullptr, std::getenv("LINES"), std::getenv("COLUMNS"));
    // Where neither the terminal nor the environment tells, the description does, held to
    // the same bounds (it may say 30000 lines as well as 24).
    if (size.rows == 0 || size.cols == 0) {
        if (size.rows == 0) size.rows = described.rows;
        if (size.cols == 0) size.cols = described.cols;
        usable_size(size.rows, size.cols);
    }
    // Where the terminal's own size stands, the variable is simply left out.
    TemporaryEnv lines("LINES", reported && ws.ws_row == size.rows ? 0 : size.rows);
    TemporaryEnv columns("COLUMNS", reported && ws.ws_col == size.cols ? 0 : size.cols);
    return newterm(nullptr, out, stdin);
}

}  // namespace

TerminalPresenter::Impl::Impl() {
    std::setlocale(LC_ALL, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    glyphs = GlyphTable::for_current_locale();
    tcgetattr(STDIN_FILENO, &shell_modes);
    // Before anything changes the terminal: every way out from here on gives it back, and
    // ncurses, finding the signals taken, installs no handlers of its own.
    signals::set_emergency_modes(shell_modes);
    signal_fd = signals::install();

    // A description that is a FIFO would hold the start for ever; read once here, then
    // again by newterm.
    if (std::optional<std::string> path = unreadable_description(std::getenv("TERM"))) {
        signals::uninstall();
        throw UnreadableDescription(*path);
    }
    std::optional<Description> description = read_description();
    if (description) {
        // Should a signal end the start, the terminal leaves the full-screen mode that
        // newterm may have entered.
        signals::set_emergency_leave(out.fd(), description->leave);
        term = new_screen(out.curses_stream(), description->size);
    }
    if (!term) {
        signals::uninstall();
        const char* name = std::getenv("TERM");
        throw UnknownTerminal(name ? name : "");
    }
    set_term(term);
    // Before anything is drawn: from here on no delay the description asks for holds up
    // the program (newterm itself has sent what it sends).
    strip_description_padding();
    if (!terminfo_string("cup")) {
        endwin();
        leave_program_modes();
        delscreen(term);
        term = nullptr;
        signals::uninstall();
        // In English: the program says it in the language of its messages.
        throw std::runtime_error("the terminal cannot position the cursor (check TERM)");
    }
    decoder = KeyDecoder(terminfo_key_sequences(), utf8);
    if (vt_shift_state(STDIN_FILENO) >= 0)
        decoder.set_shift_state([] { return vt_shift_state(STDIN_FILENO); });
    // Keys are read from standard input by the decoder, never by ncurses: of ncurses' input
    // settings only those that change the terminal's modes matter.
    raw();     // Ctrl+C, Ctrl+Z, Ctrl+S and the rest arrive as key codes, as on the PC
    noecho();  // only the program draws on the screen
    nonl();    // Enter arrives as CR (13), as on the PC
    // No meta(): its smm would switch xterm to Alt as 8-bit characters, which the decoder
    // cannot tell from letters; the terminal's own setting of the Alt key stays.
    // Sends the keypad-transmit sequence (smkx) with the first update: the cursor keys then
    // come in the application-mode form terminfo lists, which the decoder reads first.
    keypad(stdscr, TRUE);
    typeahead(-1);           // the key loop itself holds output back while keys are queued
    leaveok(stdscr, FALSE);  // the cursor stands where the screen model has it
    set_up_colours();
    // From here on the modes are the program's business: ncurses' output goes to a pipe the
    // key loop empties into the terminal without waiting on it.
    tcgetattr(STDIN_FILENO, &program_modes);
    out.divert_curses();

    // Should the program die, these give the terminal back: full-screen mode, keypad mode,
    // cursor and colours as they were.
    std::string leave;
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"})
        if (const char* seq = terminfo_string(cap)) leave += seq;
    signals::set_emergency_leave(out.fd(), leave);

    resize();
    signals::start_noting();
}

TerminalPresenter::Impl::~Impl() {
    if (term) {
        if (!isendwin()) {
            endwin();
            end_output();
            leave_program_modes();
        }
        delscreen(term);
    }
    signals::uninstall();
}

// TCSANOW: the modes change at once, whatever output still waits in the terminal; the bytes
// already there were translated when they were written.
void TerminalPresenter::Impl::enter_program_modes() {
    tcsetattr(STDIN_FILENO, TCSANOW, &program_modes);
}

void TerminalPresenter::Impl::leave_program_modes() {
    tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
}

void TerminalPresenter::Impl::end_output() {
    if (quit_signal || terminal_gone)
        out.drain(ending_wait_ms, ending_wait_ms);
    else
        out.drain(exit_total_wait_ms, ending_wait_ms);
}

TerminalPresenter::TerminalPresenter() : impl_(std::make_unique<Impl>()) {}
TerminalPresenter::~TerminalPresenter() = default;

int TerminalPresenter::ended_by_signal() const { return impl_->quit_signal; }

void TerminalPresenter::finish(const Screen& screen) {
    Impl& t = *impl_;
    // A signal that came while the values were being saved still decides how the program
    // ends. One that comes later is held back until the terminal is back and then takes its
    // course: the program ends by it.
    sigset_t before;
    signals::hold_ending_signals(before);
    bool redraw = false;  // the screen is not drawn again, nor the program stopped, now
    auto take_ending_signals = [&] {
        while (int signo = signals::take())
            if (signals::ends_program(signo)) t.take_signal(signo, redraw);
    };
    take_ending_signals();

    if (!t.terminal_gone) {
        // Terminals without a separate full-screen buffer (the Linux console) would keep the
        // last picture above the lines left below; the screen is clear by now, so clear it.
        erase();
        move(0, 0);
        refresh();
    }
    endwin();
    t.end_output();
    t.leave_program_modes();
    if (!t.terminal_gone) {
        // Keys typed while the program was finishing belong to it, not to the shell.
        tcflush(STDIN_FILENO, TCIFLUSH);
        // In memory set aside beforehand: the save before may have found none left.
        static char sign_off[sign_off_capacity];
        t.out.append(std::string_view(sign_off, write_sign_off(screen, t.glyphs, sign_off)));
        t.end_output();
    }
    // The handlers stay until here: the write timer needs its own. What they caught
    // meanwhile (a signal that is not held back) still counts.
    take_ending_signals();
    signals::uninstall();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace console
