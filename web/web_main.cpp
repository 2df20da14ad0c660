// quorvel in a web page: the screens over and over, each run ended by ESC and its sign-off.
// The form's answers are calc_exports.cpp's.
#include <emscripten.h>

#include "app/quorvel.h"
#include "console/cp437.h"
#include "console/presenter.h"
#include "settings/settings.h"
#include "web_presenter.h"

extern "C" {

// The glyph of a code page 437 byte, as a Unicode code point: the page draws the cells with it.
EMSCRIPTEN_KEEPALIVE int quorvel_glyph(int byte) { return static_cast<int>(console::cp437_glyphs[byte & 0xFF]); }

// The page is being closed or hidden: the values as they stand are saved, as every way out
// of the terminal saves them. Nothing while no screen runs (after ESC they are saved).
EMSCRIPTEN_KEEPALIVE int quorvel_save_now() {
    const app::Parameters* values = app::values_in_use();
    if (!values) return 0;
    settings::SaveFailure failure;
    return settings::save_settings({values->fu, values->fo, values->r}, failure) ? 1 : -1;
}

}  // extern "C"

int main() {
    static web::PagePresenter presenter;
    console::attach(&presenter);
    for (;;) {
        app::run();
        app::report_failed_save();  // to the browser's console, as to standard error
        presenter.signed_off(console::screen());
    }
}
