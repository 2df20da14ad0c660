// Shared by the settings tests: a temporary directory per test, the process's current
// directory and PATH pointed into it and put back, and files as plain bytes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "console/screen.h"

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

inline void touch(const fs::path& p) { write_bytes(p, {}); }

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "quorvel-settings-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = fs::canonical(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken the write bits away; the owner gets them back to clean up.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& p) const { return path_ / p; }

private:
    fs::path path_;
};

// Current directory and PATH as the test wants them, restored afterwards.
class ScopedPlace {
public:
    ScopedPlace() : cwd_(fs::current_path()) {
        if (const char* p = std::getenv("PATH")) path_ = p;
    }
    ~ScopedPlace() {
        std::error_code ec;
        fs::current_path(cwd_, ec);
        if (path_)
            ::setenv("PATH", path_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    void go(const fs::path& cwd, const std::string& path_list) {
        fs::current_path(cwd);
        ::setenv("PATH", path_list.c_str(), 1);
    }

private:
    fs::path cwd_;
    std::optional<std::string> path_;
};

// The failure message as the save leaves it: a cleared light grey on black screen, the text
// from column 1 of row 8, nothing else.
inline ::testing::AssertionResult shows_save_message(const console::Screen& s) {
    // ä and ß as code page 437 bytes 132 and 225.
    std::string text = " Datei \"quorvel.rem\" l\x84\xE1t sich nicht speichern!";
    for (int row = 1; row <= console::Screen::rows; ++row)
        for (int col = 1; col <= console::Screen::cols; ++col) {
            unsigned char want = ' ';
            if (row == 8 && col <= static_cast<int>(text.size()))
                want = static_cast<unsigned char>(text[col - 1]);
            const console::Cell& c = s.at(col, row);
            if (c.ch != want || c.attr != 0x07)
                return ::testing::AssertionFailure()
                       << "cell " << col << "," << row << " is " << int(c.ch) << "/" << int(c.attr)
                       << ", expected " << int(want) << "/7";
        }
    return ::testing::AssertionSuccess();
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
