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

std::vector<PanelRow> panel_rows(const filter::Results& results) {
    const PanelFigures shown = panel_figures(results);
    using extended::fixed3;
    constexpr bool screen_only = true;
    return {
        {{"===============================================================================", pc::black, screen_only}},
        {{"      Ergebnisse:", pc::green}},
        {{"  Frequenz-Mitte: " + fixed3(shown.centre_khz) + "Khz", pc::black},
         // Where ESC leaves; after the figure, so it moves with the figure's width.
         {"                 Mit ", pc::black, screen_only},
         {"(ESC)", pc::red, screen_only},
         {" Programm beenden!", pc::black, screen_only}},
        {{"      Bandbreite: " + fixed3(shown.bandwidth_khz) + "Khz", pc::black}},
        {{"            Güte: "_cp + fixed3(shown.q), pc::black}},
        {{"              C1: " + fixed3(shown.c1_nf) + "nf  oder " + fixed3(shown.c1_pf) + "pf", pc::black}},
        {{"              C2: " + fixed3(shown.c2_nf) + "nf  oder " + fixed3(shown.c2_pf) + "pf", pc::black}},
    };
}

// Cleared and drawn in full each time, in the colours the main screen left: black on light
// grey (the rule takes that colour; a later piece sets its own where it differs from the one
// before). Leaves that window and black.
void draw_results(const Parameters& values) {
    set_window(results_panel);
    clrscr();
    const std::vector<PanelRow> rows = panel_rows(filter::compute(values.fu, values.fo, values.r));
    int colour = rows.front().front().colour;
    for (const PanelRow& row : rows) {
        for (const PanelPiece& piece : row) {
            if (piece.colour != colour) textcolor(colour = piece.colour);
            cputs(piece.text);
        }
        cprintf("\r\n");
    }
}

}  // namespace app
