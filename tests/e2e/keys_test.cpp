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
    {"Right", 1, {"10.000", "8.801", "15.000", {"9.381", "1.199", "7.824", "0.072", "72.275", "17.699", "17698.631"}}},
    {"Left", 1, default_figures},
    {"PPage", 1, {"10.000", "8.800", "15.001", {"9.381", "1.200", "7.817", "0.072", "72.338", "17.683", "17682.704"}}},
    {"NPage", 1, default_figures},
    {"M-Up", 1, {"10.010", "8.800", "15.000", {"9.386", "1.210", "7.757", "0.073", "72.873", "17.538", "17537.735"}}},
    {"M-Down", 1, default_figures},
    {"M-Right", 1, {"10.000", "8.810", "15.000", {"9.386", "1.190", "7.888", "0.072", "71.659", "17.832", "17832.487"}}},
    {"M-Left", 1, default_figures},
    {"M-PPage", 1, {"10.000", "8.800", "15.010", {"9.381", "1.200", "7.817", "0.072", "72.295", "17.672", "17672.101"}}},
    {"M-NPage", 1, default_figures},
    {"C-Up", 1, {"10.100", "8.800", "15.000", {"9.428", "1.300", "7.252", "0.078", "77.596", "16.324", "16323.584"}}},
    {"C-Down", 1, default_figures},
    {"C-Right", 1, {"10.000", "8.900", "15.000", {"9.434", "1.100", "8.576", "0.066", "65.569", "19.292", "19291.508"}}},
    {"C-Left", 1, default_figures},
    {"C-PPage", 1, {"10.000", "8.800", "16.000", {"9.381", "1.200", "7.817", "0.068", "67.822", "16.579", "16578.640"}}},
    {"C-NPage", 1, default_figures},
};

// Repeated presses in one go, as a held key sends them, after the keys above.
const Press held_keys[] = {
    {"M-PPage", 3, {"10.000", "8.800", "15.030", {"9.381", "1.200", "7.817", "0.072", "72.199", "17.649", "17648.585"}}},
    {"Left", 5, {"10.000", "8.795", "15.030", {"9.378", "1.205", "7.783", "0.073", "72.541", "17.575", "17575.355"}}},
    {"C-Up", 4, {"10.400", "8.795", "15.030", {"9.564", "1.605", "5.959", "0.093", "92.905", "13.195", "13195.204"}}},
};

// From the defaults: 10000 Hz down in 120 steps of 100 stops at 10 Hz, R up in 1000 steps of
// 1000 stops at 1000000 ohms; away from a bound the plain steps move again.
const Press to_the_bounds[] = {
    {"C-Down", 120, {"0.010", "8.800", "15.000", {"0.297", "8.790", "0.034", "529.914", "529913.617", "2.414", "2414.182"}}},
    {"C-PPage", 1000, {"0.010", "8.800", "1000.000", {"0.297", "8.790", "0.034", "7.949", "7948.704", "0.036", "36.213"}}},
    {"Up", 1, {"0.011", "8.800", "1000.000", {"0.311", "8.789", "0.035", "7.225", "7225.273", "0.036", "36.217"}}},
    {"NPage", 1, {"0.011", "8.800", "999.999", {"0.311", "8.789", "0.035", "7.225", "7225.280", "0.036", "36.217"}}},
};

// From the defaults down to the lower bound of all three values, then the upper cut-off a few
// hertz up. There C2 in pF shows fourteen digits, enough to tell π to the last digit of
// 3.141592653589: with π a digit longer it would show 31830988618.379.
const Press to_the_lower_bounds[] = {
    {"C-Down", 100, {"0.010", "8.800", "15.000", {"0.297", "8.790", "0.034", "529.914", "529913.617", "2.414", "2414.182"}}},
    {"C-Left", 88, {"0.010", "0.010", "15.000", {"0.010", "0.001", "10.000", "53.052", "53051.648", "21220.659", "21220659.079"}}},
    {"C-NPage", 15, {"0.010", "0.010", "0.010", {"0.010", "0.001", "10.000", "79577.472", "79577471.546", "31830988.618", "31830988618.387"}}},
    {"Right", 6, {"0.010", "0.016", "0.010", {"0.013", "0.006", "2.108", "298415.518", "298415518.297", "5305164.770", "5305164769.731"}}},
};

class ParameterKeys : public QuorvelTest, public testing::WithParamInterface<Profile> {
protected:
    void open_main_screen() {
        const Profile& p = GetParam();
        start_program(p);
        ASSERT_NO_FATAL_FAILURE(wait_for_start_screen());
        ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
        expect_screen(default_figures, "Space");
    }

    // Waits for the main screen with these figures; `after` names what was pressed.
    void expect_screen(const Figures& figures, const std::string& after) {
        last_ = tmux_.wait_for([&](const Grid& g) { return bool(shows_figures(g, figures)); });
        ASSERT_TRUE(shows_figures(last_, figures)) << "after " << after;
    }

    void press(const Press& k) {
        std::vector<std::string> names(static_cast<std::size_t>(k.times), k.key);
        ASSERT_TRUE(tmux_.send_keys(names)) << tmux_.last_error();
        expect_screen(k.after, std::string(k.key) + " x" + std::to_string(k.times));
    }

    // The value field, columns 58 to 69 of its row.
    std::string field(int row) const { return last_.columns(row, 58, 69); }

    Grid last_;
};

// The keys' tests below read only the figures; the whole screen is looked at once here, on the
// terminal types they use.
TEST_P(ParameterKeys, TheMainScreenShowsInItsColours) {
    ASSERT_NO_FATAL_FAILURE(open_main_screen());
    const ScreenPicture want = main_screen(default_figures);
    const Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, GetParam(), want)); });
    EXPECT_TRUE(shows(g, GetParam(), want));
}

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
