// The program's screens as they should look, written out once for every test that checks a
// screen: the headless flow tests read them against the screen model, the end-to-end tests
// against the terminal. Texts are UTF-8 as the terminal shows them, colours PC colour numbers.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace support {

// Text printed from the row's first column on, each piece in a PC foreground colour.
struct Piece {
    std::string text;
    int fg;
};
struct RowPicture {
    int row;
    int bg;  // PC background of the whole row; -1: not checked
    std::vector<Piece> pieces;
    // The PC foreground of the blanks after the pieces: the screen model keeps it, a terminal
    // shows only their background.
    int rest_fg;
};
// A whole screen: a row the picture does not list must be blank, against the terminal
// (e2e::shows) as against the screen model (model_shows).
using ScreenPicture = std::vector<RowPicture>;

// The figures the main screen shows for one set of values, each as printed: the three value
// fields (kHz, kHz, kilo-ohms) and the panel's centre frequency, bandwidth, Güte, C1 in nF and
// pF, C2 in nF and pF.
struct Figures {
    const char* fu;
    const char* fo;
    const char* r;
    std::array<const char*, 7> panel;
};

// The defaults: 10000 Hz, 8800 Hz, 15000 ohms.
extern const Figures default_figures;
// The defaults after one Up: the lower cut-off at 10001 Hz.
extern const Figures up_once_figures;

ScreenPicture title_bar();
ScreenPicture start_screen();  // title bar and information text
ScreenPicture main_screen(const Figures& figures);

// The failed save's message alone on the cleared screen, light grey on black.
ScreenPicture save_failed_screen();
// The sign-off the program leaves at its end, from row `first_row` on, and the blank row after
// it; rows 9 and 10 on a screen it has cleared.
ScreenPicture sign_off(int first_row = 9);
// The cleared screen at the end: blank down to the sign-off in rows 9 and 10, and after it.
ScreenPicture sign_off_screen();

// `picture` with the rows `over` lists put in place of its own.
ScreenPicture overlaid(ScreenPicture picture, const ScreenPicture& over);

// A row's text as the terminal shows it, without trailing blanks; empty for a row not listed.
std::string text(const ScreenPicture& picture, int row);

}  // namespace support
