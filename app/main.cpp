// quorvel: the NF band filter calculator in the terminal.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "console/presenter.h"
#include "console/terminal.h"
#include "quorvel.h"
#include "settings/settings.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "unknown"
#endif

namespace {

// The settings file's name fills the %.*s.
constexpr const char* usage =
    "Aufruf: quorvel [--help | --version]\n"
    "\n"
    "NF-Bandfilter-Berechnung: ein passives Überbrückte-T-Bandfilter (zwei gleiche\n"
    "Widerstände R in Reihe, C1 über beiden, C2 von ihrer Mitte nach Masse).\n"
    "Aus unterer und oberer Grenzfrequenz und R zeigt das Programm sofort\n"
    "Mittenfrequenz, Bandbreite, Güte, C1 und C2.\n"
    "\n"
    "Tasten (Terminal mit mindestens 80x25 Zeichen):\n"
    "  Startbild:     Leertaste weiter, ESC beenden\n"
    "  Hoch/Runter    untere Grenzfrequenz  +/- 1 Hz  (Alt: 10, Strg: 100)\n"
    "  Rechts/Links   obere Grenzfrequenz   +/- 1 Hz  (Alt: 10, Strg: 100)\n"
    "  Bild hoch/ab   Widerstand R          +/- 1 Ohm (Alt: 10, Strg: 1000)\n"
    "  ESC            beenden und die Werte speichern\n"
    "\n"
    "Die Werte liegen in der Datei \"%.*s\" neben dem Programm: im Verzeichnis\n"
    "des ersten \"quorvel\" im aktuellen Verzeichnis oder auf dem PATH, sonst neben\n"
    "der gestarteten Programmdatei. Das Verzeichnis muss beschreibbar sein.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            std::printf(usage, static_cast<int>(settings::settings_name.size()), settings::settings_name.data());
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::fputs("quorvel " QUORVEL_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        std::fprintf(stderr, "quorvel: unbekanntes Argument \"%s\" (siehe quorvel --help)\n", argv[1]);
        return 2;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("quorvel: Standardeingabe und -ausgabe müssen ein Terminal sein.\n", stderr);
        return 1;
    }
    std::unique_ptr<console::TerminalPresenter> presenter;
    try {
        presenter = std::make_unique<console::TerminalPresenter>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel: %s\n", e.what());
        return 1;
    }
    console::TerminalPresenter& terminal = *presenter;
    console::attach(&terminal);
    app::run();
    terminal.finish(console::screen());
    console::attach(nullptr);
    // Ended by a signal: the values are saved and the terminal is back; now let the caller
    // see the signal, as it asked.
    if (int sig = terminal.ended_by_signal()) {
        signal(sig, SIG_DFL);
        raise(sig);
    }
    return 0;
}
