// The program: its parameter set, its screens and its control loop.
#pragma once

#include "extended/extended.h"

namespace app {

// The parameter set, program-wide for the whole run: lower and upper cut-off frequency (Hz)
// and the resistance R (ohms).
extern extended::Real fu;
extern extended::Real fo;
extern extended::Real r;
// The last key code read.
extern unsigned char a;

// Start screen, main screen and exit sequence, until the user leaves.
void main();

// The start screen's information text, rows 4 to 25.
void bild1();

// The title bar, rows 1 to 3.
void title_bar();

// The main screen's rows 4 to 15: schematic, the three values and the key hints.
void main_screen();

// The key table: a scan code changes one parameter by its step, clamps it toward its bound and
// redraws its value field. A code not in the table does nothing.
void taste(unsigned char code);

}  // namespace app
