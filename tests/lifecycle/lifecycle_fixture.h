// A directory of its own with a copy of the program, which keeps its settings there, and the
// steps most tests of its ways out begin with.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_program.h"

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quorvel-life-XXXXXX";
        dir = mkdtemp(tmpl);
        // The program found in the current directory keeps its settings there.
        std::filesystem::copy_file(QUORVEL_BINARY, dir + "/quorvel");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Starts the program, opens the main screen and raises the lower cut-off by 1 Hz. The
    // main screen has come once `drawn` is seen (the default: the last figure the default
    // values give).
    void start_and_change(PtyProgram& p, const char* drawn = "111111.111pf") {
        ASSERT_TRUE(p.wait_for("-Weiter im Programm"));
        p.send(" ");
        // The whole main screen is drawn once its output stops.
        ASSERT_TRUE(p.wait_for(drawn));
        p.wait_quiet();
        p.take_output();
        p.send("\x1bOA");  // Up, as xterm sends it in keypad mode
        // Only the changed cells are sent: any output means the key has been taken.
        ASSERT_TRUE(p.wait_for(""));
    }

    std::string saved_bytes() {
        std::ifstream f(dir + "/quorvel.rem", std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    long double saved_fu() {
        std::string bytes = saved_bytes();
        EXPECT_EQ(bytes.size(), 146u);
        long double v = 0;
        if (bytes.size() >= 10) std::memcpy(&v, bytes.data(), 10);
        return v;
    }

    std::string dir;
};

// What every main screen shows, whatever the values.
inline constexpr const char* main_screen_text = "Programm beenden!";
