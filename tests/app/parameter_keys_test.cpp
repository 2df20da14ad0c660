// The parameter keys: steps, bounds and the redrawn value field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/quorvel.h"
#include "support/headless.h"
#include "console/presenter.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/literal.h"

using support::row_text;

namespace {

enum Param {
    FU,
    FO,
    R
};

int field_row(Param p) { return p == FU ? 7 : (p == FO ? 10 : 13); }

// Applies key codes straight to a set of parameters and reads the value fields off the shared
// screen. Tests with a table call SetUp again for each case, since the screen and the values
// otherwise carry over from one case to the next.
class KeyTable : public ::testing::Test {
protected:
    void SetUp() override {
        console::screen() = console::Screen{};
        values = {10000_ext, 8800_ext, 15000_ext};
        // As on the main screen: the results panel leaves black on light grey.
        console::screen().textcolor(0);
        // Black on light grey is the attribute 0x70, which the first test looks for at both ends
        // of a field.
        console::screen().textbackground(7);
    }
    // Columns 58 to 69 are the 12 columns of a value field; shorter texts are expected with
    // trailing spaces.
    std::string field(Param p) { return row_text(console::screen(), field_row(p), 58, 69); }
    // A reference, so that a test can set the start value as well as read the result.
    extended::Real& param(Param p) { return p == FU ? values.fu : (p == FO ? values.fo : values.r); }
    void press(int code) { app::apply_key(code, values); }

    app::Parameters values{};
};

}  // namespace

// The steps are 1, 10 and 100 hertz for the two frequencies and 1, 10 and 1000 ohms for R, each up
// and down from the values of SetUp.
TEST_F(KeyTable, EachOfTheEighteenKeysOnce) {
    // clang-format off
    struct Case {
        int code;
        Param p;
        extended::Real want;
        const char* shown;
    } cases[] = {
        {72, FU, 10001_ext, "10.001Khz   "},  {73, R, 15001_ext, "15.001Kohm  "},
        {75, FO, 8799_ext, "8.799Khz    "},   {77, FO, 8801_ext, "8.801Khz    "},
        {80, FU, 9999_ext, "9.999Khz    "},   {81, R, 14999_ext, "14.999Kohm  "},
        {115, FO, 8700_ext, "8.700Khz    "},  {116, FO, 8900_ext, "8.900Khz    "},
        {118, R, 14000_ext, "14.000Kohm  "},  {132, R, 16000_ext, "16.000Kohm  "},
        {141, FU, 10100_ext, "10.100Khz   "}, {145, FU, 9900_ext, "9.900Khz    "},
        {152, FU, 10010_ext, "10.010Khz   "}, {153, R, 15010_ext, "15.010Kohm  "},
        {155, FO, 8790_ext, "8.790Khz    "},  {157, FO, 8810_ext, "8.810Khz    "},
        {160, FU, 9990_ext, "9.990Khz    "},  {161, R, 14990_ext, "14.990Kohm  "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SetUp();
        press(c.code);
        EXPECT_EQ(param(c.p), c.want) << "code " << c.code;
        EXPECT_EQ(field(c.p), c.shown) << "code " << c.code;
        for (Param other : {FU, FO, R}) {
            if (other == c.p) continue;
            // The screen began blank, so 12 spaces show that the key drew no field but its own.
            EXPECT_EQ(field(other), std::string(12, ' ')) << "code " << c.code;
        }
        const console::Screen& s = console::screen();
        EXPECT_EQ(s.at(58, field_row(c.p)).attr, 0x70);
        EXPECT_EQ(s.at(69, field_row(c.p)).attr, 0x70);
    }
}

// A step up is held only to the upper bound and a step down only to the lower. From 600000 hertz,
// Left gives 599999, still above the range, while Right would give 600001 and lands on 500000.
TEST_F(KeyTable, ClampsOnlyInTheDirectionOfTheStep) {
    struct Case {
        Param p;
        extended::Real start;
        int code;
        extended::Real once, twice;
    } cases[] = {
        {FU, 499999.5_ext, 72, 500000_ext, 500000_ext},  // Up half a hertz below the top
        {FU, 10.5_ext, 80, 10_ext, 10_ext},              // Down: 9.5 lies below the bound
        {FU, 15_ext, 160, 10_ext, 10_ext},               // Alt+Down
        {FU, 11_ext, 80, 10_ext, 10_ext},                // Down, and again
        {R, 999500_ext, 132, 1000000_ext, 1000000_ext},  // Ctrl+Page Up 500 ohms below the top
        {R, 1500_ext, 118, 500_ext, 10_ext},             // Ctrl+Page Down, and again
        {FO, 600000_ext, 75, 599999_ext, 599998_ext},    // loaded above the range: Left only steps
        {FO, 600000_ext, 77, 500000_ext, 500000_ext},    // Right clamps
        {FU, 5_ext, 72, 6_ext, 7_ext},                   // loaded below the range: Up only steps
        {FU, 5_ext, 80, 10_ext, 10_ext},                 // Down clamps
        {FO, 8800_ext, 155, 8790_ext, 8780_ext},         // the upper may pass below the lower
    };
    for (const auto& c : cases) {
        SetUp();
        param(c.p) = c.start;
        press(c.code);
        EXPECT_EQ(param(c.p), c.once) << "code " << c.code << " from " << c.start.to_double();
        // No SetUp in between: the second press goes on from the first result. R at 1500 drops to
        // 500, then would reach -500 and stops at 10.
        press(c.code);
        EXPECT_EQ(param(c.p), c.twice) << "code " << c.code << " from " << c.start.to_double();
    }
}

TEST_F(KeyTable, TheTopFieldsAreShownInFull) {
    values.fu = 499999.5_ext;
    press(72);
    EXPECT_EQ(field(FU), "500.000Khz  ");
    values.r = 999500_ext;
    press(132);
    EXPECT_EQ(field(R), "1000.000Kohm") << "a text filling all 12 columns stays in the field";
}

TEST_F(KeyTable, AFullFieldSurvivesTheNextPassOfTheMainLoop) {
    // A run of the program can save its settings, so it gets a directory of its own.
    support::ProgramDir dir;
    // From the default 15 kilo-ohms to the top in steps of 1000 ohms, through the main loop.
    std::vector<int> keys = {' '};
    // 15000 + 985 * 1000 is 1000000, the upper bound exactly. Each press arrives as two codes, 0
    // and 132.
    for (int i = 0; i < 985; ++i) keys.insert(keys.end(), {0, 132});
    console::HeadlessPresenter p(keys);
    console::attach(&p);
    app::run();
    // The presenter is a local variable, so it must be detached before it goes out of scope.
    console::attach(nullptr);
    // One read on the start screen, two for each press, and one more after the last key.
    ASSERT_EQ(p.key_reads.size(), 1u + 2 * 985 + 1);
    // A press shows at the second read after its 0, so two reads before the last one the screen
    // has 984 steps: 999000 ohms.
    EXPECT_EQ(row_text(p.key_reads[p.key_reads.size() - 3], 13, 58, 69), "999.000Kohm ");
    EXPECT_EQ(row_text(p.key_reads.back(), 13, 58, 69), "1000.000Kohm");
    EXPECT_EQ(row_text(p.key_reads.back(), 22, 1, 18), "              C1: ");
}

TEST_F(KeyTable, ACodeNotInTheTableChangesAndDrawsNothing) {
    // Many of these lie right beside codes of the table, such as 140 and 142 around 141.
    for (int code : {0, 1, 27, 32, 71, 74, 76, 79, 82, 83, 117, 119, 140, 142, 151, 159, 162, 255}) {
        SetUp();
        console::Screen before = console::screen();
        press(code);
        EXPECT_EQ(values.fu, 10000_ext);
        EXPECT_EQ(values.fo, 8800_ext);
        EXPECT_EQ(values.r, 15000_ext);
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(row_text(console::screen(), row), row_text(before, row)) << "code " << code;
        // The rows compare characters only; a window left narrowed by a drawing routine would not
        // show in them.
        EXPECT_EQ(console::screen().win_right(), before.win_right()) << "code " << code;
    }
}
