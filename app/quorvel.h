// The program: three screens over one parameter set.
//
//        any other key: loaded              any other key: a parameter key changes
//        and drawn anew                     one value; the results follow
//            ┌────┐                            ┌────┐
//            ▼    │                            ▼    │
//   ──► start screen ───────Space──────► main screen ───ESC───► exit: save, sign-off
//            │                                                    ▲
//            └────────────────────────ESC─────────────────────────┘
//
// `run` holds the parameter set and the state (the screen the user is on) and dispatches to
// that screen's draw and key routines below. Only this folder draws, always through console/;
// filter/ computes the results and settings/ keeps the values in their file.
//
// main.cpp reads the command line (options.h: -h/--help, -V/--version, -c/--calc with
// --series, --format, --spice and --plot, the usage errors) and answers every request but the
// screens there; only without an option does it check for a terminal and run the screens on
// it. --calc (calc_mode.h) prints the results panel's rows and the nearest standard parts as
// text, as JSON Lines or CSV (--format), or the design as a SPICE deck, and draws its response
// as an SVG picture (--plot), with no terminal and no settings file; its pieces lie in
// app/calc/: the typed values (value_argument), their exact conversion to the extended real
// (extended/decimal.h), the E series (standard_parts), the response of the filter the parts
// make (band_response), the deck (spice_deck), the named fields of JSON and CSV
// (record_format), standard input's lines and the buffered output (streams) and the picture
// (response_plot).
#pragma once

#include <string>
#include <string_view>

#include "extended/extended.h"
#include "filter/filter.h"

namespace app {

// The parameter set: the three values the user sets, owned by `run` and passed to whatever
// needs them.
struct Parameters {
    extended::Real fu;  // lower cut-off frequency, Hz
    extended::Real fo;  // upper cut-off frequency, Hz
    extended::Real r;   // resistance R, ohms
};

// Where the settings file gives nothing. The lower cut-off lies above the upper one; the
// calculation takes the difference's absolute value.
inline constexpr Parameters default_parameters{extended::Real::from_float(10000.0f),
                                               extended::Real::from_float(8800.0f),
                                               extended::Real::from_float(15000.0f)};

// Key codes as the console gives them.
inline constexpr int extended_key = 0;  // an extended key: its PC scan code comes next
inline constexpr int esc_key = 27;
inline constexpr int space_key = 32;

// Where the program is: which screen's draw and key routines `run` dispatches to.
enum class State {
    start_screen,
    main_screen,
    exiting
};

// The whole program, from the first start screen to the sign-off. Gives the values it ended
// with, those it saved.
Parameters run();

// The values as they stand while run() shows its screens (from the first load on), for a
// platform that is ended from outside and must save them itself, as a page is when its tab
// closes; nothing before the first load and from the exit on, which saves them.
const Parameters* values_in_use();

// Start screen (start_screen.cpp): the title bar and the information text on a cleared screen,
// the cursor hidden. Its key: Space leads to the main screen, ESC to the exit, any other code
// back to the start screen, which loads the values and is drawn anew.
void draw_start_screen();
State start_screen_key(int code);

// Main screen (main_screen.cpp): rows 4 to 15 below the title bar, the schematic, the three
// values in their fields (columns 58 to 69 of rows 7, 10 and 13) and the key hints; drawn
// once. Its key: ESC leads to the exit; an extended key reads its scan code and hands it to
// apply_key; any other code does nothing. The main screen stays until ESC.
void draw_main_screen(const Parameters& values);
State main_screen_key(int code, Parameters& values);

// The parameter keys (parameter_keys.cpp): the scan code of an arrow or Page key, alone, with
// Alt or with Ctrl, changes one value by its step, clamps it toward the bound in the step's
// direction and redraws the value's field. Any other code changes and draws nothing.
void apply_key(int scan_code, Parameters& values);

// The results panel (results_panel.cpp): centre frequency, bandwidth, quality factor, C1 and C2
// computed from the values, drawn in rows 17 to 25 of the main screen.
void draw_results(const Parameters& values);

// One piece of a panel row: its text in code page 437, the colour the screen draws it in, and
// whether it is for the screen alone (the rule above the figures, the ESC hint), which text
// without a screen (--calc) leaves out.
struct PanelPiece {
    std::string_view text;
    int colour;
    bool screen_only = false;
};

// What is told the panel's rows, piece by piece: a piece's text lives only for its call.
class PanelVisitor {
public:
    virtual void piece(const PanelPiece& piece) = 0;
    virtual void row_end() = 0;

protected:
    ~PanelVisitor() = default;
};

// The panel's rows for these results, from its top row (17) down: what draw_results draws, and
// what --calc prints of it. Nothing is kept, so a key's redraw allocates no rows.
void visit_panel(const filter::Results& results, PanelVisitor& visitor);

// The seven figures the panel prints, each in the unit it is printed in: centre frequency and
// bandwidth in kHz, Q, C1 and C2 in nF and in pF.
struct PanelFigures {
    extended::Real centre_khz, bandwidth_khz, q, c1_nf, c1_pf, c2_nf, c2_pf;
};
PanelFigures panel_figures(const filter::Results& results);

// The exit (exit_screen.cpp): the normal cursor on a cleared light grey on black screen, the
// values saved (a failed save shows its message for five seconds), then the sign-off.
void exit_sequence(const Parameters& values);

// Once the terminal is given back: when the exit's save failed, one line on standard error
// that names the path and the system's reason, and true. The screen's message names neither.
bool report_failed_save();

// Looks up the words of that line in the language of the messages, which the exit cannot do
// (a lookup may allocate); run() does it at the start.
void learn_failed_save_line();

// The exit status after a failed save.
inline constexpr int save_failed_status = 3;

}  // namespace app
