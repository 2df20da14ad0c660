/*
 * Free functions over one shared Screen: the window, colour and text calls change only that model,
 * and the attached Presenter is handed it when the program reads a key or pauses. Without a
 * presenter, drawing still works and neither wait blocks.
 */
#include "console.h"

#include "presenter.h"

namespace console {
namespace {

Screen the_screen;
// Borrowed, never deleted here; null until attach().
Presenter* the_presenter = nullptr;

}  // namespace

Screen& screen() { return the_screen; }
void attach(Presenter* presenter) { the_presenter = presenter; }

void window(int left, int top, int right, int bottom) { the_screen.window(left, top, right, bottom); }
void clrscr() { the_screen.clrscr(); }
void textcolor(int c) { the_screen.textcolor(c); }
void textbackground(int c) { the_screen.textbackground(c); }
void _setcursortype(int t) { the_screen.set_cursor_visible(t != NOCURSOR); }

void print_formatted(const char* format, std::initializer_list<PrintArg> args) {
    const PrintArg* next = args.begin();
    // A mismatched argument is still used up: "%c%.3Lf" given two reals prints nothing for the
    // first and the second as its number.
    auto take = [&](bool real) -> const PrintArg* {
        if (next == args.end()) return nullptr;
        const PrintArg* arg = next++;
        return arg->is_real() == real ? arg : nullptr;
    };
    for (const char* p = format; *p; ++p) {
        if (*p == '%' && p[1] == 'c') {
            if (const PrintArg* arg = take(false)) the_screen.put(static_cast<unsigned char>(arg->code()));
            p += 1;
        } else if (*p == '%' && p[1] == '.' && p[2] == '3' && p[3] == 'L' && p[4] == 'f') {
            if (const PrintArg* arg = take(true)) cputs(extended::fixed3(arg->value()));
            // Skips ".3Lf"; the loop's own step passes the '%'.
            p += 4;
        } else if (*p == '%' && p[1] == '%') {
            the_screen.put('%');
            p += 1;
        } else {
            // An unknown conversion such as "%d" lands here, prints literally and takes no
            // argument.
            the_screen.put(static_cast<unsigned char>(*p));
        }
    }
}

void cputs(std::string_view text) {
    for (const char c : text) the_screen.put(static_cast<unsigned char>(c));
}

// 27 is the Escape code.
int read_key() { return the_presenter ? the_presenter->read_key(the_screen) : 27; }

void delay(unsigned milliseconds) {
    if (the_presenter) the_presenter->pause(the_screen, milliseconds);
}

}  // namespace console
