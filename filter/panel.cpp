/*
 * Computes the band filter's values from two cut-off frequencies and a resistance, then redraws
 * the results panel, scaling units only for display.
 */
#include "console/console.h"
#include "console/cp437.h"
#include "filter.h"

namespace filter {

using namespace console;

void Berech(Real FU, Real FO, Real R) {
    constexpr Real thousand = Real::from_float(1000.0f);
    Results z = compute(FU, FO, R);

    // Set before clrscr, so that only rows 17 to 25 are cleared.
    window(1, 17, 80, 25);
    clrscr();
    cprintf("===============================================================================\r\n");
    textcolor(2);
    cprintf("      Ergebnisse:\r\n");
    textcolor(0);
    cprintf("  Frequenz-Mitte: %.3LfKhz                 Mit ", z.F / thousand);
    textcolor(4);
    cprintf("(ESC)");
    textcolor(0);
    cprintf(" Programm beenden!\r\n");
    cprintf("      Bandbreite: %.3LfKhz\r\n", z.B / thousand);
    cprintf("            Güte: %.3Lf\r\n"_cp, z.Q);
    // The capacitances come in nanofarads: 4.7 shows as 4.700nf and 4700.000pf.
    cprintf("              C1: %.3Lfnf  oder %.3Lfpf\r\n", z.C1, z.C1 * thousand);
    cprintf("              C2: %.3Lfnf  oder %.3Lfpf\r\n", z.C2, z.C2 * thousand);
}

}  // namespace filter
