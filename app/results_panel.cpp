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

void visit_panel(const filter::Results& results, PanelVisitor& visitor) {
    const PanelFigures shown = panel_figures(results);
    constexpr bool screen_only = true;
    const auto piece = [&visitor](std::string_view text, int colour, bool only = false) {
        visitor.piece({text, colour, only});
    };
    const auto figure = [&piece](extended::Real value) { piece(extended::fixed3(value), pc::black); };
    piece("===============================================================================", pc::black, screen_only);
    visitor.row_end();
    piece("      Ergebnisse:", pc::green);
    visitor.row_end();
    piece("  Frequenz-Mitte: ", pc::black);
    figure(shown.centre_khz);
    piece("Khz", pc::black);
    // Where ESC leaves; after the figure, so it moves with the figure's width.
    piece("                 Mit ", pc::black, screen_only);
    piece("(ESC)", pc::red, screen_only);
    piece(" Programm beenden!", pc::black, screen_only);
    visitor.row_end();
    piece("      Bandbreite: ", pc::black);
    figure(shown.bandwidth_khz);
    piece("Khz", pc::black);
    visitor.row_end();
    piece("            Güte: "_cp, pc::black);
    figure(shown.q);
    visitor.row_end();
    // A capacitor in nanofarads and in picofarads.
    const auto capacitor = [&](std::string_view label, extended::Real nf, extended::Real pf) {
        piece(label, pc::black);
        figure(nf);
        piece("nf  oder ", pc::black);
        figure(pf);
        piece("pf", pc::black);
        visitor.row_end();
    };
    capacitor("              C1: ", shown.c1_nf, shown.c1_pf);
    capacitor("              C2: ", shown.c2_nf, shown.c2_pf);
}

namespace {

// The pieces onto the screen, each colour set where it differs from the one before.
class PanelDrawing final : public PanelVisitor {
public:
    // The rule takes the colour the main screen left.
    void piece(const PanelPiece& p) override {
        if (p.colour != colour_) textcolor(colour_ = p.colour);
        cputs(p.text);
    }
    void row_end() override { cprintf("\r\n"); }

private:
    int colour_ = pc::black;
};

}  // namespace

// Cleared and drawn in full each time, in the colours the main screen left: black on light
// grey. Leaves that window and black.
void draw_results(const Parameters& values) {
    set_window(results_panel);
    clrscr();
    PanelDrawing drawing;
    visit_panel(filter::compute(values.fu, values.fo, values.r), drawing);
}

}  // namespace app
