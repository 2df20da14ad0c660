// The exit: whichever way the user leaves, the values are saved and the program signs off.
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "quorvel.h"
#include "settings/settings.h"

namespace app {

using namespace console;

namespace {

// On the cleared screen, from column 1 of row 8; nothing is read while it stands.
void show_save_failure() {
    clrscr();
    cprintf("\r\n\r\n\r\n\r\n\r\n\r\n\r\n Datei \"");
    cprintf(std::string(settings::settings_name).c_str());
    cprintf("\" läßt sich nicht speichern!"_cp);
    delay(5000);
}

}  // namespace

void exit_sequence(const Parameters& values) {
    _setcursortype(NORMALCURSOR);
    window(1, 1, 80, 25);
    textcolor(7);
    textbackground(0);
    clrscr();
    if (!settings::save_settings({values.fu, values.fo, values.r})) show_save_failure();
    cprintf("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    cprintf("            NF-Bandfilter-Berechnung beendet.\r\n");
    cprintf("            Auf Wiedersehen!\r\n\r\n");
}

}  // namespace app
