// The results panel, rows 17 to 25 of the main screen.
#include "console/console.h"
#include "console/cp437.h"
#include "filter/filter.h"
#include "quorvel.h"
#include "screen_layout.h"

namespace app {

using namespace console;

PanelFigures panel_figures(const filter::Results& results) {
    constexpr extended::Real thousand = extended::Real::from_float(1000.0f);
    return {results.F / thousand, results.B / thousand, results.Q,
            results.C1, results.C1 * thousand, results.C2, results.C2 * thousand};
}

// Cleared and drawn in full each time, in the colours the main screen left: black on light
// grey. Leaves that window and black.
void draw_results(const Parameters& values) {
    const PanelFigures shown = panel_figures(filter::compute(values.fu, values.fo, values.r));

    set_window(results_panel);
    clrscr();
    cprintf("===============================================================================\r\n");
    textcolor(pc::green);
    cprintf("      Ergebnisse:\r\n");
    textcolor(pc::black);
    cprintf("  Frequenz-Mitte: %.3LfKhz                 Mit ", shown.centre_khz);
    textcolor(pc::red);
    cprintf("(ESC)");
    textcolor(pc::black);
    cprintf(" Programm beenden!\r\n");
    cprintf("      Bandbreite: %.3LfKhz\r\n", shown.bandwidth_khz);
    cprintf("            Güte: %.3Lf\r\n"_cp, shown.q);
    cprintf("              C1: %.3Lfnf  oder %.3Lfpf\r\n", shown.c1_nf, shown.c1_pf);
    cprintf("              C2: %.3Lfnf  oder %.3Lfpf\r\n", shown.c2_nf, shown.c2_pf);
}

}  // namespace app
