// The exit: whichever way the user leaves, the values are saved and the program signs off.
#include <unistd.h>

#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "posix/eintr.h"
#include "quorvel.h"
#include "screen_layout.h"
#include "settings/settings.h"

namespace app {

using namespace console;

namespace {

// The failed save of this run, kept for the line on standard error once the terminal is back.
// Static: the exit sequence allocates nothing.
settings::SaveFailure save_failure;
bool save_failed = false;

// On the cleared screen, from column 1 of row 8; nothing is read while it stands.
void show_save_failure() {
    clrscr();
    cprintf("\r\n\r\n\r\n\r\n\r\n\r\n\r\n Datei \"");
    cputs(settings::settings_name);
    cprintf("\" läßt sich nicht speichern!"_cp);
    delay(5000);
}

}  // namespace

void exit_sequence(const Parameters& values) {
    _setcursortype(NORMALCURSOR);
    clear_region(whole_screen, pc::light_grey, pc::black);
    // No lookup in the account database here: it allocates. The start screen's load has
    // learnt what the save needs of it.
    save_failed = !settings::save_settings({values.fu, values.fo, values.r}, save_failure,
                                           settings::Lookup::remembered_only);
    if (save_failed) show_save_failure();
    cprintf("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    cprintf("            NF-Bandfilter-Berechnung beendet.\r\n");
    cprintf("            Auf Wiedersehen!\r\n\r\n");
}

namespace {

// Appends `s` to the line, control bytes written as \ooo so that a path cannot drive the
// terminal.
void append_escaped(char* line, std::size_t& at, std::size_t cap, const char* s) {
    for (; *s && at + 5 < cap; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c < 0x20 || c == 0x7f) {
            line[at++] = '\\';
            line[at++] = static_cast<char>('0' + (c >> 6));
            line[at++] = static_cast<char>('0' + ((c >> 3) & 7));
            line[at++] = static_cast<char>('0' + (c & 7));
        } else {
            line[at++] = static_cast<char>(c);
        }
    }
}

// The system's reason for an error number, looked up without allocating: glibc's strerror
// asks the message catalogues and allocates doing so (seen with glibc 2.41, in the C locale
// too), while its table of texts answers from memory it has.
const char* reason_of(int error) {
#if defined(QUORVEL_HAVE_STRERRORDESC_NP)
    if (const char* text = strerrordesc_np(error)) return text;
#endif
    return std::strerror(error);
}

}  // namespace

bool report_failed_save() {
    if (!save_failed) return false;
    static char line[4 * settings::path_capacity + 512];
    std::size_t at = 0;
    const std::size_t cap = sizeof line;
    append_escaped(line, at, cap, "quorvel: ");
    if (save_failure.path.empty()) {
        append_escaped(line, at, cap, "kein Ort für die Werte (HOME fehlt oder ist kein absoluter Pfad)");
    } else {
        append_escaped(line, at, cap, save_failure.path.c_str());
        append_escaped(line, at, cap, ": ");
        append_escaped(line, at, cap, reason_of(save_failure.error));
    }
    append_escaped(line, at, cap, ": die Werte wurden nicht gespeichert");
    line[at++] = '\n';
    posix::write_all(STDERR_FILENO, line, at);  // nothing more to be done where it fails
    return true;
}

}  // namespace app
