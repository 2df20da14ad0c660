// What the quorvel binary should show in a terminal, and a fixture that runs it there.
#pragma once

#include "extended/extended.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tmux.h"

namespace e2e {

// A terminal type and how the program is meant to show the 16 PC colours on it.
struct Profile {
    const char* term;
    bool sixteen;  // all 16 foregrounds; otherwise 8 colours with bright foregrounds as bold
};

inline constexpr Profile xterm_256color{"xterm-256color", true};
inline constexpr Profile xterm{"xterm", false};
inline constexpr Profile tmux_256color{"tmux-256color", true};
inline constexpr Profile screen{"screen", false};

std::string profile_name(const testing::TestParamInfo<Profile>& info);
void PrintTo(const Profile& p, std::ostream* os);

// The terminal colour of a PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey; 8-15 the bright ones) on a profile.
int terminal_fg(const Profile& p, int pc);
bool terminal_bold(const Profile& p, int pc);
int terminal_bg(int pc);  // only the lower three bits count

// Text printed from the row's first column on, each piece in a PC foreground colour.
struct Piece {
    std::string text;
    int fg;
};
struct RowPicture {
    int row;
    int bg;  // PC background of the whole row; -1: not checked
    std::vector<Piece> pieces;
};
// Rows not listed must be blank.
using ScreenPicture = std::vector<RowPicture>;

ScreenPicture title_bar();
ScreenPicture start_screen();  // title bar and information text
ScreenPicture main_screen(const std::string& fu, const std::string& fo, const std::string& r,
                       const std::vector<std::string>& results);
ScreenPicture default_main_screen();
// The main screen for these parameters (Hz, ohms), its fields and panel figures worked out by
// the program's own filter library and three-decimal conversion.
ScreenPicture main_screen_of(extended::Real fu, extended::Real fo, extended::Real r);

// Every row's text exactly; every written character's foreground, bold and background; the
// background of every blank cell tmux reports. Lists the mismatches.
testing::AssertionResult shows(const Grid& g, const Profile& p, const ScreenPicture& picture);

// The binary copied into a fresh directory of its own, so that whatever it writes beside itself
// stays with one test; it runs from there as ./quorvel.
class QuorvelTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program alone in the pane.
    void start_program(const Profile& p, int cols = 80, int rows = 25);
    // An interactive shell in the pane, prompt "e2e$ ", ready for a command line.
    void start_shell(const Profile& p);
    // Types a command line into the shell and presses Enter.
    void type_line(const std::string& line);

    std::filesystem::path dir_;
    Tmux tmux_;
};

constexpr const char* prompt = "e2e$";

}  // namespace e2e
