// Terminals of other sizes than 80x25.
#include "quorvel_e2e.h"

namespace e2e {
namespace {

// Runs the program in terminals that are not 80x25 and checks what the pane shows, before and
// after a resize. This predicate and `shows` serve both as the condition that `wait_for` polls and
// as the check afterwards, because `wait_for` also returns its last grid when the time runs out.
// `find` gives 0 for text that is not on the grid, so the notice counts only if it names the size
// in either spelling and the title text is gone.
bool shows_size_notice(const Grid& g) {
    return (g.find("80×25") > 0 || g.find("80x25") > 0) && g.find("NF-Bandfilter-Berechnung") == 0;
}

struct Size {
    int cols;
    int rows;
};

// googletest prints the parameter through this in failure messages, as "79x25" for example.
void PrintTo(const Size& s, std::ostream* os) { *os << s.cols << "x" << s.rows; }

class SmallTerminal : public QuorvelTest, public testing::WithParamInterface<Size> {};

TEST_P(SmallTerminal, ShowsNoticeUntilEnlargedTo80x25) {
    start_program(xterm_256color, GetParam().cols, GetParam().rows);
    Grid g = tmux_.wait_for(shows_size_notice);
    EXPECT_TRUE(shows_size_notice(g)) << "no notice naming 80x25:\n"
                                      << g.dump();

    // No key is sent after the resize, so the new size alone has to bring up the start screen.
    ASSERT_TRUE(tmux_.resize(80, 25)) << tmux_.last_error();
    g = tmux_.wait_for([](const Grid& g) { return bool(shows(g, xterm_256color, start_screen())); });
    EXPECT_TRUE(shows(g, xterm_256color, start_screen()));
}

// 60x20 is short both ways, 79x25 by a single column and 80x24 by a single row, so each limit is
// tested on its own.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal, testing::Values(Size{60, 20}, Size{79, 25}, Size{80, 24}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

// The notice says how to leave, and ESC does leave, saving the values, while the screen cannot
// be shown.
TEST_F(QuorvelTest, EscLeavesATerminalTooSmall) {
    start_program(xterm_256color, 60, 20);
    Grid g = tmux_.wait_for(shows_size_notice);
    ASSERT_TRUE(shows_size_notice(g)) << g.dump();
    EXPECT_GT(g.find("ESC beendet das Programm."), 0) << g.dump();
    ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
    EXPECT_TRUE(tmux_.wait_for_exit(std::chrono::seconds(10)));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "quorvel.rem"));
}

class TerminalSize : public QuorvelTest {};

TEST_F(TerminalSize, LargerTerminalShowsTheScreenAtTheTopLeft) {
    start_program(xterm_256color, 100, 30);
    Grid g = tmux_.wait_for([](const Grid& g) { return bool(shows(g, xterm_256color, start_screen())); });
    EXPECT_TRUE(shows(g, xterm_256color, start_screen()));
}

TEST_F(TerminalSize, ShrinkingAndGrowingAgainRedrawsTheMainScreen) {
    start_program(xterm_256color);
    Grid g = tmux_.wait_for([](const Grid& g) { return bool(shows(g, xterm_256color, start_screen())); });
    ASSERT_TRUE(shows(g, xterm_256color, start_screen()));
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    g = tmux_.wait_for([](const Grid& g) { return bool(shows(g, xterm_256color, main_screen(default_figures))); });
    ASSERT_TRUE(shows(g, xterm_256color, main_screen(default_figures)));

    // Only the width falls short here; the 25 rows stay.
    ASSERT_TRUE(tmux_.resize(70, 25)) << tmux_.last_error();
    g = tmux_.wait_for(shows_size_notice);
    EXPECT_TRUE(shows_size_notice(g)) << "no notice naming 80x25:\n"
                                      << g.dump();

    // The main screen must return, not the start screen: the program keeps its place and its
    // figures while the notice stands.
    ASSERT_TRUE(tmux_.resize(80, 25)) << tmux_.last_error();
    g = tmux_.wait_for([](const Grid& g) { return bool(shows(g, xterm_256color, main_screen(default_figures))); });
    EXPECT_TRUE(shows(g, xterm_256color, main_screen(default_figures)));
}

}  // namespace
}  // namespace e2e
