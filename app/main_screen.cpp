// The main screen: the schematic and the three values, drawn once, and the keys that change
// the values.
#include "console/console.h"
#include "console/cp437.h"
#include "quorvel.h"
#include "screen_layout.h"

namespace app {

using namespace console;

void draw_main_screen(const Parameters& values) {
    constexpr extended::Real thousand = extended::Real::from_float(1000.0f);
    clear_region(body, pc::black, pc::light_grey);
    cprintf("                                   ");
    textcolor(pc::red);
    cprintf("In Verbindung mit ALT / Strg Tasten\r\n");
    textcolor(pc::black);
    cprintf("              ││ C1                "_cp);
    textcolor(pc::red);
    cprintf("in 10-/100-ten Schritten.\r\n");
    textcolor(pc::black);
    cprintf("     ┌────────┤├─────────┐         \r\n"_cp);
    // Each value starts in column 58, its field, where apply_key redraws it.
    cprintf("     │        ││         │         Untere Grenzfrequenz: %.3LfKhz\r\n"_cp, values.fu / thousand);
    cprintf("     │  ┌────┐   ┌────┐  │         Mit %c und %c verändern!\r\n"_cp, 24, 25);
    cprintf("   ──┴──┤ R  ├─┬─┤ R  ├──┴──       \r\n"_cp);
    cprintf("        └────┘ │ └────┘            Obere  Grenzfrequenz: %.3LfKhz\r\n"_cp, values.fo / thousand);
    cprintf("             ──┴──                 Mit %c und %c verändern!\r\n"_cp, 26, 27);
    cprintf("             ──┬──                 \r\n"_cp);
    cprintf("               │   C2                      Widerstand R: %.3LfKohm\r\n"_cp, values.r / thousand);
    cprintf("           ────┴────               Mit Bild%c und Bild%c verändern!\r\n"_cp, 24, 25);
    cprintf("                                   Kommt dem Ein- und Ausgangswiderstand nahe.\r\n");
}

State main_screen_key(int code, Parameters& values) {
    if (code == esc_key) return State::exiting;
    // An extended key brings its scan code as the next code. Whatever the key, the main screen
    // stays, and the results panel is recomputed and drawn before the next key is read.
    if (code == extended_key) apply_key(console::read_key(), values);
    return State::main_screen;
}

}  // namespace app
