// The start screen as the terminal shows it: title bar and information text, in colour; Space
// leads on to the main screen.
#include "quorvel_e2e.h"

namespace e2e {
namespace {

class StartScreen : public QuorvelTest, public testing::WithParamInterface<Profile> {};

TEST_P(StartScreen, ShowsTitleBarAndInformationTextInTheirColours) {
    const Profile& p = GetParam();
    start_program(p);
    Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, start_screen())); });
    EXPECT_TRUE(shows(g, p, start_screen()));
    EXPECT_EQ(tmux_.format("#{cursor_flag}"), "0") << "the cursor should be hidden";
}

TEST_P(StartScreen, OtherKeysStayOnItAndSpaceStillLeadsOn) {
    const Profile& p = GetParam();
    start_program(p);
    Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, start_screen())); });
    ASSERT_TRUE(shows(g, p, start_screen()));

    // Plain keys, Ctrl+C, Ctrl+Z and extended keys only redraw the start screen. Up comes last: had any
    // key before it opened the main screen, Up would change the lower cut-off shown there.
    ASSERT_TRUE(tmux_.send_keys({"x", "Enter", "C-c", "C-z", "F1", "BSpace", "Up"})) << tmux_.last_error();
    g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, start_screen())); });
    EXPECT_TRUE(shows(g, p, start_screen()));

    // Space: the schematic, the default values and their results, the cursor still hidden.
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, main_screen(default_figures))); });
    EXPECT_TRUE(shows(g, p, main_screen(default_figures)));
    EXPECT_EQ(tmux_.format("#{cursor_flag}"), "0") << "the cursor should be hidden";
}

INSTANTIATE_TEST_SUITE_P(Terminals, StartScreen, testing::Values(xterm_256color, xterm), profile_name);

}  // namespace
}  // namespace e2e
