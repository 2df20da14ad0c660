// The text console the program draws on and reads keys from: the PC console routines over an
// exact 80x25 screen model. The program sees nothing else of the terminal.
#pragma once

#include <initializer_list>
#include <string_view>

#include "extended/extended.h"

namespace console {

inline constexpr int NOCURSOR = 0;
inline constexpr int NORMALCURSOR = 2;

void window(int left, int top, int right, int bottom);
void clrscr();
void textcolor(int c);
void textbackground(int c);
// One value for cprintf: a character code for "%c" or an extended real for "%.3Lf". Typed, so
// that no host floating-point value can reach the screen by way of C varargs.
class PrintArg {
public:
    PrintArg(int code) : real_(false), code_(code) {}
    PrintArg(extended::Real x) : real_(true), value_(x) {}
    PrintArg(float) = delete;
    PrintArg(double) = delete;
    PrintArg(long double) = delete;

    bool is_real() const { return real_; }
    int code() const { return code_; }
    extended::Real value() const { return value_; }

private:
    bool real_;
    int code_ = 0;
    extended::Real value_;
};

// Understands "%c" (the low byte of a character code), "%.3Lf" (an extended real with three
// decimals, extended::fixed3) and "%%", taking the arguments in order; every other byte of the
// format goes out as it is. A conversion whose argument is missing or of the other kind prints
// nothing.
void print_formatted(const char* format, std::initializer_list<PrintArg> args);

template <class... Args>
void cprintf(const char* format, const Args&... args) {
    print_formatted(format, {PrintArg(args)...});
}
// Writes the text as it is, with no conversions: for text that is not a format.
void cputs(std::string_view text);
// Waits for a key and gives its code 0-255; an extended key gives 0, then its PC scan code
// (scan_codes.h) on the next call. The PC console calls this getch, which curses.h takes.
int read_key();
void _setcursortype(int t);
// Returns after the given time and reads no keys.
void delay(unsigned milliseconds);

}  // namespace console
