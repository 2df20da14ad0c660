// screen_dump: the screen model as the program leaves it after a key sequence, for comparing the
// web page with the native program cell by cell. Runs the program on the headless presenter,
// in a settings place of its own (a fresh home, removed at the end).
//
//   screen_dump [--at-exit] CODE... [, CODE...]...
//
// Each CODE is a key code as the console gives it (an extended key is 0 and then its scan code).
// A "," ends one run of the program (its keys run out, so ESC leaves it and saves) and starts
// the next, which loads what the last one saved. Prints the screen of the last run as it stood
// when the program waited for the key after the last CODE (with --at-exit: as the run left it,
// signed off), one line a row: the row's 80 glyphs in UTF-8, a tab, the 80 attribute bytes in
// hex; then a line "cursor COL ROW VISIBLE" and a line "settings HEX" with the settings file's
// bytes (empty without a file).
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/quorvel.h"
#include "console/cp437.h"
#include "console/presenter.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

void print_screen(const console::Screen& s) {
    for (int row = 1; row <= console::Screen::rows; ++row) {
        std::string glyphs, attributes;
        for (int col = 1; col <= console::Screen::cols; ++col) {
            console::append_utf8(glyphs, s.at(col, row).ch);
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", s.at(col, row).attr);
            attributes += hex;
        }
        std::printf("%s\t%s\n", glyphs.c_str(), attributes.c_str());
    }
    std::printf("cursor %d %d %d\n", s.cursor_col(), s.cursor_row(), s.cursor_visible() ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    bool at_exit = false;
    std::vector<std::vector<int>> runs(1);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--at-exit") == 0)
            at_exit = true;
        else if (std::strcmp(argv[i], ",") == 0)
            runs.emplace_back();
        else
            runs.back().push_back(std::atoi(argv[i]));
    }
    // The settings file lands beside the program file the search finds, here a stand-in in a
    // directory of its own.
    support::TempDir home("quorvel-screen-dump");
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
    std::filesystem::path settings_file;
    {
        support::ProgramDir place;
        settings_file = place.settings_file();
        console::Screen last;
        for (const std::vector<int>& keys : runs) {
            console::HeadlessPresenter presenter(keys);
            console::attach(&presenter);
            app::run();
            console::attach(nullptr);
            last = at_exit || presenter.key_reads.empty() ? console::screen() : presenter.key_reads.back();
        }
        print_screen(last);
        std::string hex;
        for (unsigned char b : support::read_file(settings_file)) {
            char h[3];
            std::snprintf(h, sizeof h, "%02x", b);
            hex += h;
        }
        std::printf("settings %s\n", hex.c_str());
    }
    return 0;
}
