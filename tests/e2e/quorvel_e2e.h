// What the quorvel binary should show in a terminal, and a fixture that runs it there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/screens.h"
#include "support/temp_dir.h"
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

// A profile's terminal name as a test name may spell it (letters and digits, '_' for the rest).
std::string test_name_of(const Profile& p);
std::string profile_name(const testing::TestParamInfo<Profile>& info);
void PrintTo(const Profile& p, std::ostream* os);

// The terminal colour of a PC colour number on a profile, and whether it is shown bold.
int terminal_fg(const Profile& p, int pc);
bool terminal_bold(const Profile& p, int pc);
int terminal_bg(int pc);  // only the lower three bits count

using support::default_figures;
using support::Figures;
using support::main_screen;
using support::ScreenPicture;
using support::start_screen;
using support::up_once_figures;

// Every row's text exactly; every written character's foreground, bold and background; the
// background of every blank cell tmux reports. Lists the mismatches.
testing::AssertionResult shows(const Grid& g, const Profile& p, const ScreenPicture& picture);

// Small marks of a screen, for the tests that only need to know it is up: only the tests about
// a screen's looks compare all of it, so that a changed word turns those red and no others.
// The start screen is up once the last row it draws, the hint for Space (row 24), stands.
bool start_screen_is_up(const Grid& g);
// The main screen's figures: the numbers in the three value fields' rows and in the panel's rows,
// in their order, whatever words stand around them.
testing::AssertionResult shows_figures(const Grid& g, const Figures& figures);

// The binary copied into a fresh directory of its own, so that whatever it writes beside itself
// stays with one test; it runs from there as ./quorvel.
class QuorvelTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program alone in the pane.
    void start_program(const Profile& p, int cols = 80, int rows = 25);
    // `command` in `cwd` on xterm-256color, with `path` as PATH (empty: `cwd`, then the test's
    // own) and `env`
    // besides, up to its start screen's mark; a run before it is ended first.
    void start_command(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                       const std::string& path = "", const std::vector<std::string>& env = {});
    // Waits for the start screen's mark (start_screen_is_up).
    void wait_for_start_screen();
    // Waits for the main screen with these figures (shows_figures).
    void expect_main_screen(const Figures& figures);
    // ESC, and the program must end.
    void leave();
    // From the start screen: Space, Up once on the main screen (the lower cut-off one hertz
    // higher), then ESC, and the program must end.
    void raise_fu_and_leave();
    // ./quorvel becomes the program whose failed save's message stands one second, not five:
    // for a test that sees a save fail but is not about how long its message stands.
    void use_brief_pause();
    // An interactive shell in the pane, prompt "e2e$ ", ready for a command line.
    void start_shell(const Profile& p);
    // Types a command line into the shell and presses Enter.
    void type_line(const std::string& line);

    support::TempDir tmp_{"quorvel-e2e"};
    const std::filesystem::path dir_ = tmp_.path();
    Tmux tmux_;
};

constexpr const char* prompt = "e2e$";

}  // namespace e2e
