#include "console/console.h"
#include "filter/filter.h"
#include "quorvel.h"
#include "settings/settings.h"

namespace app {

using namespace console;

long double fu = 0;
long double fo = 0;
long double r = 0;
unsigned char a = 0;

namespace {

void exit_sequence() {
    _setcursortype(NORMALCURSOR);
    window(1, 1, 80, 25);
    textcolor(7);
    textbackground(0);
    clrscr();
    settings::rems(fu, fo, r);
    cprintf("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    cprintf("            NF-Bandfilter-Berechnung beendet.\r\n");
    cprintf("            Auf Wiedersehen!\r\n\r\n");
}

}  // namespace

void main() {
    // The start screen, until Space or ESC; any other key loads and draws it anew.
    for (;;) {
        a = 0;
        a = settings::rem(fu, fo, r);
        if (a == 0) {
            fo = 8800.0f;
            fu = 10000.0f;
            r = 15000.0f;
        }
        clrscr();
        _setcursortype(NOCURSOR);
        title_bar();
        bild1();
        a = static_cast<unsigned char>(read_key());
        if (a == 27) {
            exit_sequence();
            return;
        }
        if (a == 32) break;
    }

    main_screen();
    for (;;) {
        filter::Berech(fu, fo, r);
        a = static_cast<unsigned char>(read_key());
        if (a != 0 && a != 27) continue;
        if (a == 27) break;
        a = static_cast<unsigned char>(read_key());
        taste(a);
    }
    exit_sequence();
}

}  // namespace app
