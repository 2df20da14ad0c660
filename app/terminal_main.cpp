// The program on a POSIX terminal: its main, and the screens shown through ncursesw.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "console/presenter.h"
#include "console/terminal.h"
#include "messages/messages.h"
#include "program.h"
#include "quorvel.h"
#include "app/calc/quoted.h"

int main(int argc, char** argv) { return app::program_main(argc, argv); }

namespace app::platform {

bool standard_output_open() { return fcntl(STDOUT_FILENO, F_GETFD) >= 0; }

int run_screens() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs(messages::translated("quorvel: standard input and output must be a terminal.\n"), stderr);
        return 1;
    }
    // Keys are read from standard input and the screen is drawn on standard output: with two
    // terminals, one would be left raw while the keys, ESC among them, came from the other.
    if (!console::same_terminal(STDIN_FILENO, STDOUT_FILENO)) {
        std::fputs(messages::translated("quorvel: standard input and output must be the same terminal.\n"), stderr);
        return 1;
    }
    std::unique_ptr<console::TerminalPresenter> presenter;
    try {
        presenter = std::make_unique<console::TerminalPresenter>();
    } catch (const console::UnreadableDescription& e) {
        std::fprintf(stderr,
                     messages::translated("quorvel: terminal description %s is not a regular file (check TERM and TERMINFO)\n"),
                     quoted(e.path()).c_str());
        return 1;
    } catch (const console::UnknownTerminal& e) {
        if (e.name().empty())
            std::fputs(messages::translated("quorvel: TERM is empty or not set: no terminal type known\n"), stderr);
        else
            std::fprintf(stderr, messages::translated("quorvel: unknown terminal type %s (check TERM)\n"),
                         quoted(e.name()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel: %s\n", messages::translated(e.what()));
        return 1;
    }
    console::TerminalPresenter& terminal = *presenter;
    console::attach(&terminal);
    run();
    terminal.finish(console::screen());
    console::attach(nullptr);
    const bool save_failed = report_failed_save();
    // Ended by a signal: the values are saved and the terminal is back; now let the caller
    // see the signal, as it asked.
    if (int sig = terminal.ended_by_signal()) {
        signal(sig, SIG_DFL);
        kill(getpid(), sig);  // not raise(), which refuses the C library's own 32 and 33
    }
    return save_failed ? save_failed_status : 0;
}

}  // namespace app::platform
