// The exit: whichever way the user leaves, the values are saved and the program signs off.
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "messages/messages.h"
#include "posix/eintr.h"
#include "quorvel.h"
#include "app/calc/quoted.h"
#include "screen_layout.h"
#include "settings/settings.h"

namespace app {

using namespace console;

namespace {

// How long the failed save's message stands before the sign-off, nothing read meanwhile. A
// build of the program for the tests that see a save fail, but are not about how long its
// message stands, defines it shorter.
#ifndef QUORVEL_FAILED_SAVE_PAUSE_MS
#define QUORVEL_FAILED_SAVE_PAUSE_MS 5000
#endif
constexpr unsigned failed_save_pause_ms = QUORVEL_FAILED_SAVE_PAUSE_MS;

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
    delay(failed_save_pause_ms);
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

// A line of fixed size: the exit allocates nothing.
class FixedLine {
public:
    void clear() { at_ = 0; }
    // The program's own text, as it is.
    void append(const char* text) { put(text, std::strlen(text)); }
    // The program's own text with `part` in its blank, "%s".
    void append_filled(const char* pattern, const char* part) {
        const char* blank = std::strstr(pattern, "%s");
        if (!blank) return append(pattern);
        put(pattern, static_cast<std::size_t>(blank - pattern));
        append(part);
        append(blank + 2);
    }
    // Text from elsewhere (a path, the system's reason), escaped as every message escapes it.
    void append_escaped(const char* text) {
        escape(text, [this](const char* bytes, std::size_t size) { put(bytes, size); });
    }
    // Ends the line; its bytes.
    std::string_view end() {
        line_[at_++] = '\n';
        return {line_, at_};
    }

private:
    void put(const char* bytes, std::size_t size) {
        if (size >= sizeof line_ - 1 - at_) return;  // room kept for the newline
        std::memcpy(line_ + at_, bytes, size);
        at_ += size;
    }
    char line_[4 * settings::path_capacity + 512];
    std::size_t at_ = 0;
};

// The failed-save line's words in the language of the messages, looked up before the exit: a
// lookup in the catalogue may allocate. English until then.
struct FailedSaveWords {
    const char* no_place = "no place for the values (HOME is missing or not an absolute path)";
    const char* path_too_long = "no place for the values (the path under %s would be too long)";  // a variable's name
    const char* not_saved = ": the values were not saved";
};
FailedSaveWords failed_save_words;

}  // namespace

void learn_failed_save_line() {
    failed_save_words.no_place = messages::translated(FailedSaveWords{}.no_place);
    failed_save_words.path_too_long = messages::translated(FailedSaveWords{}.path_too_long);
    failed_save_words.not_saved = messages::translated(FailedSaveWords{}.not_saved);
}

bool report_failed_save() {
    if (!save_failed) return false;
    static FixedLine line;
    line.clear();
    line.append("quorvel: ");
    if (save_failure.path.empty() && save_failure.too_long) {
        line.append_filled(failed_save_words.path_too_long, save_failure.too_long);
    } else if (save_failure.path.empty()) {
        line.append(failed_save_words.no_place);
    } else {
        line.append_escaped(save_failure.path.c_str());
        line.append(": ");
        line.append_escaped(messages::system_reason(save_failure.error));
    }
    line.append(failed_save_words.not_saved);
    const std::string_view text = line.end();
    posix::write_all(STDERR_FILENO, text.data(), text.size());  // nothing more to be done where it fails
    return true;
}

}  // namespace app
