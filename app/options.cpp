#include "options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

namespace app {
namespace {

constexpr const char* usage_text =
    "Aufruf: quorvel [OPTION]\n"
    "\n"
    "NF-Bandfilter-Berechnung für ein passives Bandfilter als überbrücktes T-Glied:\n"
    "zwei gleiche Widerstände R in Reihe, C1 über beiden, C2 von ihrem\n"
    "Verbindungspunkt nach Masse. Aus unterer und oberer Grenzfrequenz und R zeigt\n"
    "das Programm sofort Mittenfrequenz, Bandbreite, Güte, C1 und C2.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help     diese Hilfe ausgeben und beenden\n"
    "  -V, --version  die Versionsnummer ausgeben und beenden\n"
    "  --             beendet die Optionen\n"
    "\n"
    "Tasten (Terminal mit mindestens 80x25 Zeichen):\n"
    "  Startbild:     Leertaste weiter, ESC beenden\n"
    "  Hoch/Runter    untere Grenzfrequenz  +/- 1 Hz  (Alt: 10, Strg: 100)\n"
    "  Rechts/Links   obere Grenzfrequenz   +/- 1 Hz  (Alt: 10, Strg: 100)\n"
    "  Bild hoch/ab   Widerstand R          +/- 1 Ohm (Alt: 10, Strg: 1000)\n"
    "  ESC            beenden und die Werte speichern\n"
    "\n"
    "Die Werte liegen in der Datei \"quorvel.rem\" im Verzeichnis des ersten\n"
    "\"quorvel\" im aktuellen Verzeichnis und dann auf dem PATH (findet sich keins:\n"
    "neben der gestarteten Programmdatei), wenn der Benutzer dort schreiben darf;\n"
    "sonst in $XDG_CONFIG_HOME/quorvel/quorvel.rem (ohne XDG_CONFIG_HOME:\n"
    "~/.config/quorvel/quorvel.rem).\n"
    "\n"
    "Exit-Status:\n"
    "  0      normales Ende\n"
    "  1      Standardein- oder -ausgabe ist kein Terminal, der Terminaltyp (TERM)\n"
    "         ist unbekannt oder kann den Cursor nicht setzen, oder diese Hilfe\n"
    "         bzw. die Version ließ sich nicht ausgeben\n"
    "  2      falscher Aufruf: unbekannte Option oder überzähliges Argument\n"
    "  128+n  durch das Signal n beendet\n";

// What getopt_long returns for each option: its short form.
constexpr int help_code = 'h';
constexpr int version_code = 'V';
constexpr const char* short_options = "hV";

const option long_options[] = {
    {"help", no_argument, nullptr, help_code},
    {"version", no_argument, nullptr, version_code},
    {nullptr, 0, nullptr, 0},
};

const char* long_name_of(int code) {
    for (const option* o = long_options; o->name; ++o)
        if (o->val == code) return o->name;
    return nullptr;
}

std::string quoted(const std::string& argument) { return "\"" + argument + "\""; }

CommandLine usage_error(CommandLine c, const std::string& message) {
    c.request = Request::usage_error;
    c.error = "quorvel: " + message + " (siehe quorvel --help)";
    return c;
}

// The argument getopt_long just refused. It has stepped past a long option already, and past
// a short one when that ended its word ("-x"), but not within a word ("-xh").
CommandLine refused(const CommandLine& c, char* const argv[]) {
    if (optopt == 0) {
        // An unknown (or ambiguous) long option; its value, if any, is no part of its name.
        std::string word = argv[optind - 1];
        return usage_error(c, "unbekannte Option " + quoted(word.substr(0, word.find('='))));
    }
    if (const char* name = long_name_of(optopt); name && std::strncmp(argv[optind - 1], "--", 2) == 0)
        return usage_error(c, "die Option " + quoted(std::string("--") + name) + " nimmt keinen Wert an");
    return usage_error(c, "unbekannte Option " + quoted(std::string("-") + static_cast<char>(optopt)));
}

}  // namespace

CommandLine parse_command_line(int argc, char* const argv[]) {
    CommandLine c;
    // getopt_long keeps its state in globals: start afresh (0, not 1, also resets a scan
    // left inside a word) and let nothing print on its own.
    optind = 0;
    opterr = 0;
    for (;;) {
        int code = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (code == -1) break;
        switch (code) {
            case help_code:
                c.request = Request::help;
                return c;
            case version_code:
                c.request = Request::version;
                return c;
            default:
                return refused(c, argv);
        }
    }
    for (int i = optind; i < argc; ++i) c.operands.emplace_back(argv[i]);
    if (c.request == Request::screens && !c.operands.empty())
        return usage_error(c, "überzähliges Argument " + quoted(c.operands.front()));
    return c;
}

Answer answer(const CommandLine& command_line, const std::string& version) {
    switch (command_line.request) {
        case Request::help:
            return {false, usage_text, 0};
        case Request::version:
            return {false, "quorvel " + version + "\n", 0};
        case Request::usage_error:
            return {true, command_line.error + "\n", usage_status};
        case Request::screens:
            break;
    }
    return {true, "", 0};
}

int write_answer(const Answer& a) {
    std::FILE* stream = a.to_stderr ? stderr : stdout;
    bool written = std::fputs(a.text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
    return written || a.to_stderr ? a.status : 1;
}

}  // namespace app
