// The screens on the Windows console.
#include <io.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/program.h"
#include "app/quorvel.h"
#include "console/presenter.h"
#include "console_control.h"
#include "console_presenter.h"
#include "console_restore.h"
#include "messages/messages.h"

namespace app::platform {

bool standard_output_open() {
    const intptr_t handle = _get_osfhandle(1);
    return handle != -1 && handle != -2;
}

int run_screens() {
    win::ConsoleControl control;
    std::unique_ptr<win::ConsolePresenter> presenter;
    try {
        presenter = std::make_unique<win::ConsolePresenter>(control);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel: %s\n", messages::translated(e.what()));
        return 1;
    }
    console::attach(presenter.get());
    run();
    presenter->finish(console::screen());
    console::attach(nullptr);
    const bool save_failed = report_failed_save();
    win::restore_output_code_page();
    // A control event that holds the process (the window closed) lets it go now: the values
    // are saved and the console is back.
    control.finished();
    // Ended by Ctrl+C or Ctrl+Break: the caller sees it, as it would without the handler.
    const int event = control.event();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return win::control_c_exit_status;
    return save_failed ? save_failed_status : 0;
}

}  // namespace app::platform
