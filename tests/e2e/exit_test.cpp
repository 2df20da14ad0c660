// ESC: the program ends, its sign-off stays in the shell above the next prompt, and the
// terminal is left in the modes it was found in.
#include "quorvel_e2e.h"

namespace e2e {
namespace {

struct ExitCase {
    Profile profile;
    bool from_main_screen;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << "TERM=" << c.profile.term
        << (c.from_main_screen ? ", from the main screen" : ", from the start screen");
}

std::string case_name(const testing::TestParamInfo<ExitCase>& info) {
    return profile_name({info.param.profile, info.index}) +
           (info.param.from_main_screen ? "_MainScreen" : "_StartScreen");
}

class Exit : public QuorvelTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(Exit, SignOffStaysAboveThePromptAndTerminalModesAreRestored) {
    const Profile& p = GetParam().profile;
    start_shell(p);
    const std::string command = "stty -g > before.txt; ./quorvel; stty -g > after.txt";
    type_line(command);
    ASSERT_NO_FATAL_FAILURE(wait_for_start_screen());
    if (GetParam().from_main_screen) {
        ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
        ASSERT_NO_FATAL_FAILURE(expect_main_screen(default_figures));
    }

    ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
    // The prompt comes back only once the program has ended and after.txt is written.
    Grid g = tmux_.wait_for([](const Grid& g) { return g.text(5) == prompt; });

    // The shell's own screen is back, with the sign-off below the command line.
    std::vector<std::string> expected = {
        std::string(prompt) + " " + command,
        support::text(support::sign_off(), 9),
        support::text(support::sign_off(), 10),
        "",
        prompt,
    };
    expected.resize(25);
    std::vector<std::string> shown;
    for (int row = 1; row <= g.rows(); ++row) shown.push_back(g.text(row));
    EXPECT_EQ(shown, expected) << g.dump();
    EXPECT_EQ(tmux_.format("#{alternate_on} #{cursor_flag} #{cursor_x},#{cursor_y}"), "0 1 5,4")
        << "expected the normal screen, a visible cursor after the prompt";

    const std::string before = support::read_file(dir_ / "before.txt");
    const std::string after = support::read_file(dir_ / "after.txt");
    EXPECT_FALSE(before.empty()) << "stty -g wrote nothing";
    EXPECT_EQ(before, after) << "terminal modes differ after the program";
}

// A line typed while the program is still finishing (here during the five seconds of a failed
// save's message, when it reads nothing) is the program's, and is dropped: the shell never runs it.
TEST_F(QuorvelTest, KeysTypedWhileItEndsDoNotReachTheShell) {
    const Profile& p = xterm_256color;
    start_shell(p);
    // No file may grow: the save fails.
    type_line("(ulimit -f 0; exec ./quorvel); echo \"status $?\"");
    ASSERT_NO_FATAL_FAILURE(wait_for_start_screen());
    ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
    Grid g = tmux_.wait_for([](const Grid& g) { return g.find("sich nicht speichern!") != 0; });
    ASSERT_NE(g.find("sich nicht speichern!"), 0) << g.dump();

    type_line("echo typed-ahead");
    auto shows_line = [](const std::string& line) {
        return [line](const Grid& g) {
            for (int row = 1; row <= g.rows(); ++row)
                if (g.text(row) == line) return true;
            return false;
        };
    };
    g = tmux_.wait_for(shows_line("status 3"), std::chrono::seconds(15));
    ASSERT_TRUE(shows_line("status 3")(g)) << g.dump();
    // A line of the shell's own after it, so that one the shell had been given would show first.
    type_line("echo shell-went-on");
    g = tmux_.wait_for(shows_line("shell-went-on"));
    ASSERT_NE(g.find(prompt + std::string(" echo shell-went-on")), 0) << g.dump();
    EXPECT_EQ(g.find("typed-ahead"), 0) << g.dump();
}

INSTANTIATE_TEST_SUITE_P(Terminals, Exit,
                         testing::Values(ExitCase{xterm_256color, false}, ExitCase{xterm_256color, true},
                                         ExitCase{xterm, false}, ExitCase{xterm, true}),
                         case_name);

}  // namespace
}  // namespace e2e
