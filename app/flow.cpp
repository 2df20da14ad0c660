#include <optional>

#include "console/console.h"
#include "quorvel.h"
#include "settings/settings.h"

namespace app {

namespace {

Parameters load_parameters() {
    if (std::optional<settings::Values> v = settings::load_settings()) return {v->fu, v->fo, v->r};
    return default_parameters;
}

}  // namespace

Parameters run() {
    Parameters values{};  // set on the start screen, before anything shows them
    Screen screen = Screen::start;
    for (;;) {
        switch (screen) {
        case Screen::start:
            // Every pass of the start screen loads the values anew.
            values = load_parameters();
            draw_start_screen();
            screen = start_screen_key(console::getch());
            if (screen == Screen::main) draw_main_screen(values);
            break;
        case Screen::main:
            // Before every key, whatever the last one did: the panel always shows the
            // results of the values as they stand.
            draw_results(values);
            screen = main_screen_key(console::getch(), values);
            break;
        case Screen::exit:
            exit_sequence(values);
            return values;
        }
    }
}

}  // namespace app
