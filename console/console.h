// The text console the program draws on and reads keys from: the PC console routines over an
// exact 80x25 screen model. The program sees nothing else of the terminal.
#pragma once

namespace console {

inline constexpr int NOCURSOR = 0;
inline constexpr int NORMALCURSOR = 2;

void window(int left, int top, int right, int bottom);
void clrscr();
void textcolor(int c);
void textbackground(int c);
// Understands "%c" (low byte of an int) and "%.3Lf" (a long double, see fixed3); every other
// byte of the format goes out as it is.
void cprintf(const char* format, ...);
// Waits for a key and gives its code 0-255; an extended key gives 0, then its PC scan code
// (scan_codes.h) on the next call. The PC console calls this getch, which curses.h takes.
int read_key();
void _setcursortype(int t);
// Returns after the given time and reads no keys.
void delay(unsigned milliseconds);

}  // namespace console
