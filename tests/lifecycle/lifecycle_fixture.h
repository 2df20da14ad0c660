// A directory of its own with a copy of the program, which keeps its settings there, and the
// steps most tests of its ways out begin with.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "extended/extended.h"
#include "support/emulation.h"
#include "support/process.h"
#include "support/screens.h"
#include "support/temp_dir.h"
#include "support/literal.h"

using support::address_sanitizer;
using support::under_user_mode_emulation;

using support::PtyOptions;
using support::PtyProgram;
using support::same_modes;

class Lifecycle : public ::testing::Test {
protected:
    // The program found in the current directory keeps its settings there.
    void SetUp() override { std::filesystem::copy_file(QUORVEL_BINARY, dir + "/quorvel"); }

    // Starts the program, opens the main screen and raises the lower cut-off by 1 Hz. The
    // main screen has come once `drawn` is seen (the default: the last figure the default
    // values give).
    void start_and_change(PtyProgram& p, const std::string& drawn = std::string(support::default_figures.panel[6]) + "pf") {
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

    std::string saved_bytes() { return support::read_file(dir + "/quorvel.rem"); }

    extended::Real saved_fu() {
        std::string bytes = saved_bytes();
        EXPECT_EQ(bytes.size(), 146u);
        std::array<unsigned char, 10> b{};
        if (bytes.size() >= 10) std::memcpy(b.data(), bytes.data(), 10);
        return extended::Real::from_bytes(b);
    }

    support::TempDir tmp{"quorvel-life"};
    const std::string dir = tmp.path().string();
};

// How the program ended: by `sig`, or with exit status 0 (as ESC ends it) when `sig` is 0.
inline void expect_ended_by(const PtyProgram& p, int sig) {
    if (sig) {
        ASSERT_TRUE(WIFSIGNALED(p.status)) << "exit status " << p.status;
        EXPECT_EQ(WTERMSIG(p.status), sig) << strsignal(WTERMSIG(p.status));
    } else {
        ASSERT_TRUE(WIFEXITED(p.status)) << "ended by signal " << WTERMSIG(p.status);
        EXPECT_EQ(WEXITSTATUS(p.status), 0);
    }
}

// The processor time a program took, user and system.
inline double cpu_seconds(const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// What every main screen shows, whatever the values.
inline constexpr const char* main_screen_text = "Programm beenden!";
