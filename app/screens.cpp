/*
 * Paints the static parts of the display: a three-row banner and, below it, the schematic with the
 * current values and key hints. Each routine sets its own window and colours before clearing, so
 * neither depends on what was drawn before.
 */
#include "console/console.h"
#include "console/cp437.h"
#include "quorvel.h"

namespace app {

using namespace console;

void title_bar() {
    window(1, 1, 80, 3);
    textcolor(15);
    textbackground(11);
    clrscr();
    cprintf(" ******************************************************************************");
    // The line break leads, because one after the third row would scroll the three-row window.
    cprintf("\r\n *                           NF-Bandfilter-Berechnung                         *");
    cprintf("\r\n ******************************************************************************");
}

void main_screen() {
    constexpr extended::Real thousand = extended::Real::from_float(1000.0f);
    window(1, 4, 80, 25);
    textcolor(0);
    textbackground(7);
    clrscr();
    cprintf("                                   ");
    textcolor(4);
    cprintf("In Verbindung mit ALT / Strg Tasten\r\n");
    // Black on light grey must remain at the end: draw_results and apply_key clear their windows
    // in these colours.
    textcolor(0);
    cprintf("              ││ C1                "_cp);
    textcolor(4);
    cprintf("in 10-/100-ten Schritten.\r\n");
    textcolor(0);
    cprintf("     ┌────────┤├─────────┐         \r\n"_cp);
    // Fourth line of a window starting at row 4, so row 7; 57 columns precede the value, matching
    // value_field's column 58. 10000 shows as 10.000Khz.
    cprintf("     │        ││         │         Untere Grenzfrequenz: %.3LfKhz\r\n"_cp, fu / thousand);
    // 24 and 25 are the code page 437 up and down arrows.
    cprintf("     │  ┌────┐   ┌────┐  │         Mit %c und %c verändern!\r\n"_cp, 24, 25);
    cprintf("   ──┴──┤ R  ├─┬─┤ R  ├──┴──       \r\n"_cp);
    cprintf("        └────┘ │ └────┘            Obere  Grenzfrequenz: %.3LfKhz\r\n"_cp, fo / thousand);
    cprintf("             ──┴──                 Mit %c und %c verändern!\r\n"_cp, 26, 27);
    cprintf("             ──┬──                 \r\n"_cp);
    cprintf("               │   C2                      Widerstand R: %.3LfKohm\r\n"_cp, r / thousand);
    cprintf("           ────┴────               Mit Bild%c und Bild%c verändern!\r\n"_cp, 24, 25);
    cprintf("                                   Kommt dem Ein- und Ausgangswiderstand nahe.\r\n");
}

}  // namespace app
