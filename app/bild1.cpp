/*
 * Fills rows 4 to 25 of the screen with German notes on the filter program and ends with a legend
 * for two keys. It only draws: no key is read here, so reacting to ESC or the space bar is left to
 * the caller. The window and the colours it sets are not restored on return.
 */
#include "console/console.h"
#include "console/cp437.h"
#include "quorvel.h"

namespace app {

using namespace console;

void bild1() {
    // Set before clrscr so that only these 22 rows are cleared; the text below takes 21 of them.
    window(1, 4, 80, 25);
    textcolor(10);
    textbackground(7);
    clrscr();
    cprintf(" ACHTUNG:");
    textcolor(0);
    cprintf("\r\n Es wurde eine Optimierungs-Eingabe verwendet. Dabei braucht man nicht alles");
    cprintf("\r\n erneut eingeben.");
    cprintf("\r\n ");
    cprintf("\r\n Einen Kondensator von 22.4321 pF kann man zwar nicht exakt realisieren!");
    cprintf("\r\n Es läßt sich aber leicht der Einfluß der Bauelemente-Toleranzen auf die"_cp);
    cprintf("\r\n Eckfrequenzen nachvollziehen!");
    cprintf("\r\n");
    cprintf("\r\n Die untere und obere Grenzfrequenz ist die 3dB-Grenze. Dies heißt, daß"_cp);
    cprintf("\r\n das 0,741 fache bei diesen Frequenz-Eckpunkten vorhanden ist.");
    cprintf("\r\n Bei der Mittenfrequenz wäre die Durchlaßverstärkung gleich 1 !"_cp);
    cprintf("\r\n Die tatsächlich Dämpfung des Filters wird hier nicht ermittelt."_cp);
    cprintf("\r\n");
    cprintf("\r\n Und noch ein Tipp: Es macht sich gut den Widerstand R niederohmig zu halten.");
    cprintf("\r\n (So bei ca. 1-2Kohm)");
    cprintf("\r\n Achtung: Damit liegt auch die Ein- und Ausgangs-Impedanz bei ca. 1-2 Kohm!");
    cprintf("\r\n");
    cprintf("\r\n Beim Verlassen des Programms werden die Werte zwischen gespeichert.");
    cprintf("\r\n");
    textcolor(4);
    // Fifteen blanks make both key names end in column 20.
    cprintf("\r\n               (ESC)");
    textcolor(0);
    cprintf("-Programm verlassen.");
    textcolor(4);
    cprintf("\r\n (Leertaste / Space)");
    textcolor(0);
    cprintf("-Weiter im Programm");
}

}  // namespace app
