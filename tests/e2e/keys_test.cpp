// The eighteen parameter keys as tmux sends them, under the terminal types a program meets
// inside tmux and screen: each changes its field, and the results panel follows.
//
// tmux writes the same xterm-style sequences into a pane whatever its TERM (ESC O A once the
// program has switched on the keypad, ESC [1;5A, ESC [5;3~ ...); the TERM decides which
// terminfo entry the program reads, and screen's lists none of the modified keys.
#include <string>
#include <vector>

#include "quorvel_e2e.h"

namespace e2e {
namespace {

// A key as tmux send-keys names it, how often it is pressed in one go, and the main screen's
// figures after it: the default values moved by each step, with the bounds (10 Hz, 10 ohms at
// the bottom, 500000 Hz and 1000000 ohms at the top) written out where a step runs into them.
struct Press {
    const char* key;
    int times;
    Figures after;
};

// From the defaults, in the order of the main screen's hints: each key moves its field by its
// step and the next one takes it back.
const Press each_key[] = {
    {"Up", 1, up_once_figures},
    {"Down", 1, default_figures},
    {"Right", 1, {"10.000", "8.801", "15.000", {"9.400", "1.199", "49.262", "0.011", "11.456", "111.204", "111203.781"}}},
    {"Left", 1, default_figures},
    {"PPage", 1, {"10.000", "8.800", "15.001", {"9.400", "1.200", "49.218", "0.011", "11.466", "111.104", "111103.704"}}},
    {"NPage", 1, default_figures},
    {"M-Up", 1, {"10.010", "8.800", "15.000", {"9.405", "1.210", "48.837", "0.012", "11.550", "110.193", "110192.837"}}},
    {"M-Down", 1, default_figures},
    {"M-Right", 1, {"10.000", "8.810", "15.000", {"9.405", "1.190", "49.658", "0.011", "11.359", "112.045", "112044.818"}}},
    {"M-Left", 1, default_figures},
    {"M-PPage", 1, {"10.000", "8.800", "15.010", {"9.400", "1.200", "49.218", "0.011", "11.459", "111.037", "111037.086"}}},
    {"M-NPage", 1, default_figures},
    {"C-Up", 1, {"10.100", "8.800", "15.000", {"9.450", "1.300", "45.674", "0.012", "12.291", "102.564", "102564.103"}}},
    {"C-Down", 1, default_figures},
    {"C-Right", 1, {"10.000", "8.900", "15.000", {"9.450", "1.100", "53.978", "0.010", "10.400", "121.212", "121212.121"}}},
    {"C-Left", 1, default_figures},
    {"C-PPage", 1, {"10.000", "8.800", "16.000", {"9.400", "1.200", "49.218", "0.011", "10.750", "104.167", "104166.667"}}},
    {"C-NPage", 1, default_figures},
};

// Repeated presses in one go, as a held key sends them, after the keys above. 9397.5 Hz and
// 9597.5 Hz show below the tie.
const Press held_keys[] = {
    {"M-PPage", 3, {"10.000", "8.800", "15.030", {"9.400", "1.200", "49.218", "0.011", "11.444", "110.889", "110889.332"}}},
    {"Left", 5, {"10.000", "8.795", "15.030", {"9.397", "1.205", "49.001", "0.011", "11.498", "110.429", "110429.211"}}},
    {"C-Up", 4, {"10.400", "8.795", "15.030", {"9.597", "1.605", "37.572", "0.015", "14.683", "82.908", "82907.912"}}},
};

// From the defaults: 10000 Hz down in 120 steps of 100 stops at 10 Hz, R up in 1000 steps of
// 1000 stops at 1000000 ohms; away from a bound the plain steps move again.
const Press to_the_bounds[] = {
    {"C-Down", 120, {"0.010", "8.800", "15.000", {"4.405", "8.790", "3.149", "0.382", "382.486", "15.169", "15168.752"}}},
    {"C-PPage", 1000, {"0.010", "8.800", "1000.000", {"4.405", "8.790", "3.149", "0.006", "5.737", "0.228", "227.531"}}},
    {"Up", 1, {"0.011", "8.800", "1000.000", {"4.405", "8.789", "3.149", "0.006", "5.735", "0.228", "227.557"}}},
    {"NPage", 1, {"0.011", "8.800", "999.999", {"4.405", "8.789", "3.149", "0.006", "5.735", "0.228", "227.557"}}},
};

// From the defaults down to the lower bound of all three values, then the upper cut-off a few
// hertz up. There C1 in pF shows eleven digits, enough to tell π to the last digit of
// 3.141592653589: with π a digit longer the last one shows 6.
const Press to_the_lower_bounds[] = {
    {"C-Down", 100, {"0.010", "8.800", "15.000", {"4.405", "8.790", "3.149", "0.382", "382.486", "15.169", "15168.752"}}},
    {"C-Left", 88, {"0.010", "0.010", "15.000", {"0.010", "0.001", "62.832", "8.443", "8443.432", "133333.333", "133333333.333"}}},
    {"C-NPage", 15, {"0.010", "0.010", "0.010", {"0.010", "0.001", "62.832", "12665.148", "12665147.955", "200000000.000", "200000000000.000"}}},
    {"Right", 6, {"0.010", "0.016", "0.010", {"0.013", "0.006", "13.614", "44965.022", "44965022.327", "33333333.333", "33333333333.333"}}},
};

class ParameterKeys : public QuorvelTest, public testing::WithParamInterface<Profile> {
protected:
    void open_main_screen() {
        const Profile& p = GetParam();
        start_program(p);
        Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, start_screen())); });
        ASSERT_TRUE(shows(g, p, start_screen()));
        ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
        expect_screen(default_figures, "Space");
    }

    // Waits for the main screen with these figures; `after` names what was pressed.
    void expect_screen(const Figures& figures, const std::string& after) {
        const Profile& p = GetParam();
        const ScreenPicture want = main_screen(figures);
        last_ = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, want)); });
        ASSERT_TRUE(shows(last_, p, want)) << "after " << after;
    }

    void press(const Press& k) {
        std::vector<std::string> names(static_cast<std::size_t>(k.times), k.key);
        ASSERT_TRUE(tmux_.send_keys(names)) << tmux_.last_error();
        expect_screen(k.after, std::string(k.key) + " x" + std::to_string(k.times));
    }

    // The value field, columns 58 to 69 of its row.
    std::string field(int row) const {
        std::string s;
        for (int col = 58; col <= 69; ++col) s += last_.at(col, row).ch;
        return s;
    }

    Grid last_;
};

// One session for all eighteen: each press is checked against the figures it should lead to,
// and no two keys have the same effect, so a key read as another one (a modifier lost, a
// sequence taken for a different key) shows at once.
TEST_P(ParameterKeys, EachKeyMovesItsFieldAndThePanelFollows) {
    ASSERT_NO_FATAL_FAILURE(open_main_screen());
    for (const Press& k : each_key) ASSERT_NO_FATAL_FAILURE(press(k));
    for (const Press& k : held_keys) ASSERT_NO_FATAL_FAILURE(press(k));
}

TEST_P(ParameterKeys, StepsStopAtTheBounds) {
    ASSERT_NO_FATAL_FAILURE(open_main_screen());
    ASSERT_NO_FATAL_FAILURE(press(to_the_bounds[0]));
    EXPECT_EQ(field(7), "0.010Khz    ");
    // R at its top: the text fills the whole field.
    ASSERT_NO_FATAL_FAILURE(press(to_the_bounds[1]));
    EXPECT_EQ(field(13), "1000.000Kohm");
    ASSERT_NO_FATAL_FAILURE(press(to_the_bounds[2]));
    ASSERT_NO_FATAL_FAILURE(press(to_the_bounds[3]));
}

TEST_P(ParameterKeys, AllThreeStopAtTheirLowerBoundAndTheFiguresKeepEveryDigit) {
    ASSERT_NO_FATAL_FAILURE(open_main_screen());
    for (const Press& k : to_the_lower_bounds) ASSERT_NO_FATAL_FAILURE(press(k));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ParameterKeys, testing::Values(tmux_256color, screen), profile_name);

}  // namespace
}  // namespace e2e
