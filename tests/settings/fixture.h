// Shared by the settings tests: a temporary directory per test, the process's current
// directory and PATH pointed into it and put back (both from the test support), and files as
// plain bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

inline Bytes read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

using support::ScopedPlace;
using support::TempDir;
using support::touch;

// The failure message as the save leaves it: a cleared light grey on black screen, the text
// from column 1 of row 8, nothing else.
inline ::testing::AssertionResult shows_save_message(const console::Screen& s) {
    return support::model_shows(s, support::save_failed_screen());
}

// The program file "quorvel" in a directory of its own, which is the current one, and a PATH
// that holds nothing: the settings file is `rem_path`. The console runs headless.
class ProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(prog);
        fs::create_directory(tmp / "empty");
        touch(prog / "quorvel");
        place.go(prog, (tmp / "empty").string());
        console::attach(&screen);
        console::window(1, 1, 80, 25);
        console::textcolor(7);
        console::textbackground(0);
        console::clrscr();
    }
    void TearDown() override { console::attach(nullptr); }

    TempDir tmp;
    ScopedPlace place;
    console::HeadlessPresenter screen;
    fs::path prog = tmp / "prog";
    fs::path rem_path = prog / "quorvel.rem";
};
