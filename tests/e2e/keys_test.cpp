// The eighteen parameter keys as tmux sends them, under the terminal types a program meets
// inside tmux and screen: each changes its field, and the results panel follows.
//
// tmux writes the same xterm-style sequences into a pane whatever its TERM (ESC O A once the
// program has switched on the keypad, ESC [1;5A, ESC [5;3~ ...); the TERM decides which
// terminfo entry the program reads, and screen's lists none of the modified keys.
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvel_e2e.h"

namespace e2e {
namespace {

enum class Param { fu, fo, r };

struct Key {
    const char* name;  // as tmux send-keys takes it
    Param param;
    float step;
};

// In the order of the main screen's hints; every step is exact in single precision.
constexpr Key keys[] = {
    {"Up", Param::fu, +1},         {"Down", Param::fu, -1},        {"Right", Param::fo, +1},
    {"Left", Param::fo, -1},       {"PPage", Param::r, +1},        {"NPage", Param::r, -1},
    {"M-Up", Param::fu, +10},      {"M-Down", Param::fu, -10},     {"M-Right", Param::fo, +10},
    {"M-Left", Param::fo, -10},    {"M-PPage", Param::r, +10},     {"M-NPage", Param::r, -10},
    {"C-Up", Param::fu, +100},     {"C-Down", Param::fu, -100},    {"C-Right", Param::fo, +100},
    {"C-Left", Param::fo, -100},   {"C-PPage", Param::r, +1000},   {"C-NPage", Param::r, -1000},
};

const Key& key(const std::string& name) {
    for (const Key& k : keys)
        if (name == k.name) return k;
    throw std::invalid_argument("no such key: " + name);
}

// What the program should hold: the defaults, moved by keys and clamped toward the bound the
// step heads for.
struct Values {
    extended::Real fu = extended::Real::from_float(10000.0f);
    extended::Real fo = extended::Real::from_float(8800.0f);
    extended::Real r = extended::Real::from_float(15000.0f);

    void press(const Key& k) {
        using extended::Real;
        Real& v = k.param == Param::fu ? fu : k.param == Param::fo ? fo : r;
        const Real top = Real::from_float(k.param == Param::r ? 1000000.0f : 500000.0f);
        const Real bottom = Real::from_float(10.0f);
        v = v + Real::from_float(k.step);
        if (k.step > 0 && v >= top) v = top;
        if (k.step < 0 && v <= bottom) v = bottom;
    }
    ScreenPicture screen() const { return main_screen_of(fu, fo, r); }
};

class ParameterKeys : public QuorvelTest, public testing::WithParamInterface<Profile> {
protected:
    void open_main_screen() {
        const Profile& p = GetParam();
        start_program(p);
        Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, start_screen())); });
        ASSERT_TRUE(shows(g, p, start_screen()));
        ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
        expect_screen(Values{}, "Space");
    }

    // Waits for the screen of these values; `after` names what was pressed.
    void expect_screen(const Values& v, const std::string& after) {
        const Profile& p = GetParam();
        const ScreenPicture want = v.screen();
        last_ = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, p, want)); });
        ASSERT_TRUE(shows(last_, p, want)) << "after " << after;
    }

    void press(Values& v, const std::string& name, int times = 1) {
        std::vector<std::string> names(static_cast<std::size_t>(times), name);
        ASSERT_TRUE(tmux_.send_keys(names)) << tmux_.last_error();
        for (int i = 0; i < times; ++i) v.press(key(name));
        expect_screen(v, name + " x" + std::to_string(times));
    }

    // The value field, columns 58 to 69 of its row.
    std::string field(int row) const {
        std::string s;
        for (int col = 58; col <= 69; ++col) s += last_.at(col, row).ch;
        return s;
    }

    Grid last_;
};

// One session for all eighteen: each press is checked against the values so far, and no two
// keys have the same effect, so a key read as another one (a modifier lost, a sequence taken
// for a different key) shows at once.
TEST_P(ParameterKeys, EachKeyMovesItsFieldAndThePanelFollows) {
    Values v;
    ASSERT_NO_FATAL_FAILURE(open_main_screen());
    for (const Key& k : keys) ASSERT_NO_FATAL_FAILURE(press(v, k.name));

    // Repeated presses in one go, as a held key sends them.
    ASSERT_NO_FATAL_FAILURE(press(v, "M-PPage", 3));
    ASSERT_NO_FATAL_FAILURE(press(v, "Left", 5));
    ASSERT_NO_FATAL_FAILURE(press(v, "C-Up", 4));
}

TEST_P(ParameterKeys, StepsStopAtTheBounds) {
    Values v;
    ASSERT_NO_FATAL_FAILURE(open_main_screen());
    // 10000 Hz in steps of 100 reaches the lower bound, 10 Hz, and stays there.
    ASSERT_NO_FATAL_FAILURE(press(v, "C-Down", 120));
    EXPECT_EQ(field(7), "0.010Khz    ");
    // R up to 1000000 ohms: the text fills the whole field.
    ASSERT_NO_FATAL_FAILURE(press(v, "C-PPage", 1000));
    EXPECT_EQ(field(13), "1000.000Kohm");
    // Away from a bound the plain steps move again.
    ASSERT_NO_FATAL_FAILURE(press(v, "Up"));
    ASSERT_NO_FATAL_FAILURE(press(v, "NPage"));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ParameterKeys, testing::Values(tmux_256color, screen), profile_name);

}  // namespace
}  // namespace e2e
