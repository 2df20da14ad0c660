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

// The values while run() runs, for values_in_use.
Parameters values{};
bool running = false;

}  // namespace

const Parameters* values_in_use() { return running ? &values : nullptr; }

Parameters run() {
    values = {};  // set on the start screen, before anything shows them
    State state = State::start_screen;
    learn_failed_save_line();
    for (;;) {
        switch (state) {
            case State::start_screen:
                // Every pass of the start screen loads the values anew.
                values = load_parameters();
                running = true;
                draw_start_screen();
                state = start_screen_key(console::read_key());
                // The main screen is drawn once, on the way in; later only its panel and fields.
                if (state == State::main_screen) draw_main_screen(values);
                break;
            case State::main_screen:
                // Before every key, whatever the last one did: the panel always shows the
                // results of the values as they stand.
                draw_results(values);
                state = main_screen_key(console::read_key(), values);
                break;
            case State::exiting:
                running = false;  // the exit saves them
                exit_sequence(values);
                return values;
        }
    }
}

}  // namespace app
