// Space on the start screen: the schematic, the default values and their results.
#include "quorvel_e2e.h"

namespace e2e {
namespace {

class MainScreen : public QuorvelTest, public testing::WithParamInterface<Profile> {};

TEST_P(MainScreen, SpaceShowsSchematicDefaultValuesAndResults) {
    const Profile& p = GetParam();
    start_program(p);
    Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, start_screen())); });
    // The wait's predicate passes on a bare bool, so the check runs again on the returned grid: a
    // mismatch ends the test here with its list of differences, before Space is sent.
    ASSERT_TRUE(shows(g, p, start_screen()));

    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, main_screen(default_figures))); });
    EXPECT_TRUE(shows(g, p, main_screen(default_figures)));
    // tmux gives cursor_flag as 0 while the pane's cursor is hidden and 1 while it shows.
    EXPECT_EQ(tmux_.format("#{cursor_flag}"), "0") << "the cursor should be hidden";
}

INSTANTIATE_TEST_SUITE_P(Terminals, MainScreen, testing::Values(xterm_256color, xterm), profile_name);

}  // namespace
}  // namespace e2e
