// quorvel: the NF band filter calculator in the terminal.
#include <unistd.h>

#include <cstdio>

#include "console/presenter.h"
#include "console/terminal.h"
#include "quorvel.h"

int main(int, char**) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("quorvel: Standardeingabe und -ausgabe müssen ein Terminal sein.\n", stderr);
        return 1;
    }
    console::TerminalPresenter terminal;
    console::attach(&terminal);
    app::main();
    terminal.finish(console::screen());
    console::attach(nullptr);
    return 0;
}
