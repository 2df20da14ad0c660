// The results panel, rows 17 to 25 of the main screen.
#include "console/console.h"
#include "console/cp437.h"
#include "filter/filter.h"
#include "quorvel.h"
#include "screen_layout.h"

namespace app {

using namespace console;

// Cleared and drawn in full each time, in the colours the main screen left: black on light
// grey. Leaves that window and black.
void draw_results(const Parameters& values) {
    constexpr extended::Real thousand = extended::Real::from_float(1000.0f);
    const filter::Results results = filter::compute(values.fu, values.fo, values.r);

    set_window(results_panel);
    clrscr();
    cprintf("===============================================================================\r\n");
    textcolor(pc::green);
    cprintf("      Ergebnisse:\r\n");
    textcolor(pc::black);
    cprintf("  Frequenz-Mitte: %.3LfKhz                 Mit ", results.F / thousand);
    textcolor(pc::red);
    cprintf("(ESC)");
    textcolor(pc::black);
    cprintf(" Programm beenden!\r\n");
    cprintf("      Bandbreite: %.3LfKhz\r\n", results.B / thousand);
    cprintf("            Güte: %.3Lf\r\n"_cp, results.Q);
    cprintf("              C1: %.3Lfnf  oder %.3Lfpf\r\n", results.C1, results.C1 * thousand);
    cprintf("              C2: %.3Lfnf  oder %.3Lfpf\r\n", results.C2, results.C2 * thousand);
}

}  // namespace app
