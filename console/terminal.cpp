// The terminal presenter's life cycle: taking the terminal over, and giving it back.
#include "terminal.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "eintr.h"
#include "sign_off.h"
#include "signals.h"
#include "terminal_impl.h"
#include "terminfo.h"
#include "vtshift.h"

namespace console {

TerminalPresenter::Impl::Impl() {
    std::setlocale(LC_ALL, "");
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    tcgetattr(STDIN_FILENO, &saved_modes);

    term = newterm(nullptr, stdout, stdin);
    if (!term) throw std::runtime_error("Terminaltyp unbekannt (TERM prüfen)");
    set_term(term);
    if (!terminfo_string("cup")) {
        endwin();
        delscreen(term);
        term = nullptr;
        throw std::runtime_error("das Terminal kann den Cursor nicht setzen (TERM prüfen)");
    }
    decoder = KeyDecoder(terminfo_key_sequences(), utf8);
    if (vt_shift_state(STDIN_FILENO) >= 0)
        decoder.set_shift_state([] { return vt_shift_state(STDIN_FILENO); });
    // Keys are read from standard input by the decoder, never by ncurses: of ncurses' input
    // settings only those that change the terminal's modes matter.
    raw();       // Ctrl+C, Ctrl+Z, Ctrl+S and the rest arrive as key codes, as on the PC
    noecho();    // only the program draws on the screen
    nonl();      // Enter arrives as CR (13), as on the PC
    // No meta(): its smm would switch xterm to Alt as 8-bit characters, which the decoder
    // cannot tell from letters; the terminal's own setting of the Alt key stays.
    // Sends the keypad-transmit sequence (smkx) with the first update: the cursor keys then
    // come in the application-mode form terminfo lists, which the decoder reads first.
    keypad(stdscr, TRUE);
    typeahead(-1);  // the key loop itself holds output back while keys are queued
    leaveok(stdscr, FALSE);
    set_up_colours();

    signal_fd = signals::install();
    // Should the program die, these give the terminal back: full-screen mode, keypad mode,
    // cursor and colours as they were.
    std::string leave;
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"})
        if (const char* seq = terminfo_string(cap)) leave += seq;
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

TerminalPresenter::TerminalPresenter() : impl_(std::make_unique<Impl>()) {}
TerminalPresenter::~TerminalPresenter() = default;

int TerminalPresenter::ended_by_signal() const { return impl_->quit_signal; }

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

    std::string out = sign_off_text(screen, t.utf8);
    std::fflush(stdout);
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = retry_on_eintr(
            [&] { return write(STDOUT_FILENO, out.data() + done, out.size() - done); });
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace console
