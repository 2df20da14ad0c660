// The start screen: the title bar and the information text, until Space or ESC.
#include "console/console.h"
#include "console/cp437.h"
#include "quorvel.h"
#include "screen_layout.h"

namespace app {

using namespace console;

namespace {

// Rows 1 to 3; it stays there on the main screen too.
void draw_title_bar() {
    clear_region(title_bar, pc::white, pc::light_cyan);
    cprintf(" ******************************************************************************");
    cprintf("\r\n *                           NF-Bandfilter-Berechnung                         *");
    cprintf("\r\n ******************************************************************************");
}

// Rows 4 to 24: what the results mean, a hint on R, and the two keys of this screen. Leaves
// black on light grey in rows 4 to 25, which the next pass clears.
void draw_info_text() {
    clear_region(body, pc::light_green, pc::light_grey);
    cprintf(" ACHTUNG:");
    textcolor(pc::black);
    cprintf("\r\n Es wurde eine Optimierungs-Eingabe verwendet. Dabei braucht man nicht alles");
    cprintf("\r\n erneut eingeben.");
    cprintf("\r\n ");
    cprintf("\r\n Einen Kondensator von 22.4321 pF kann man zwar nicht exakt realisieren!");
    cprintf("\r\n Es läßt sich aber leicht der Einfluß der Bauelemente-Toleranzen auf die"_cp);
    cprintf("\r\n Eckfrequenzen nachvollziehen!");
    cprintf("\r\n");
    cprintf("\r\n Die untere und obere Grenzfrequenz ist die 3dB-Grenze. Dies heißt, daß"_cp);
    cprintf("\r\n das 0,707 fache bei diesen Frequenz-Eckpunkten vorhanden ist.");
    cprintf("\r\n Bei der Mittenfrequenz wäre die Durchlaßverstärkung gleich 1 !"_cp);
    cprintf("\r\n Die tatsächlich Dämpfung des Filters wird hier nicht ermittelt."_cp);
    cprintf("\r\n");
    cprintf("\r\n Und noch ein Tipp: Es macht sich gut den Widerstand R niederohmig zu halten.");
    cprintf("\r\n (So bei ca. 1-2Kohm)");
    cprintf("\r\n Achtung: Damit liegt auch die Ein- und Ausgangs-Impedanz bei ca. 1-2 Kohm!");
    cprintf("\r\n");
    cprintf("\r\n Beim Verlassen des Programms werden die Werte zwischen gespeichert.");
    cprintf("\r\n");
    textcolor(pc::red);
    cprintf("\r\n               (ESC)");
    textcolor(pc::black);
    cprintf("-Programm verlassen.");
    textcolor(pc::red);
    cprintf("\r\n (Leertaste / Space)");
    textcolor(pc::black);
    cprintf("-Weiter im Programm");
}

}  // namespace

void draw_start_screen() {
    // The current window: the whole screen at the first pass, the body (rows 4 to 25) after.
    clrscr();
    _setcursortype(NOCURSOR);
    draw_title_bar();
    draw_info_text();
}

State start_screen_key(int code) {
    // Plain codes only. An extended key's 0 is a key of its own here, which draws the screen
    // anew, and its scan code is then read as the next key: Alt+D (scan code 32) acts as
    // Space, and a scan code of 27 as ESC.
    if (code == esc_key) return State::exiting;
    if (code == space_key) return State::main_screen;
    return State::start_screen;
}

}  // namespace app
