// The settings file a run leaves, byte for byte, after key sequences whose sums only an exact
// 64-bit significand rounded to nearest, ties to even, gets right. The expected bytes are written
// out here, worked out by hand, so the same file is required of every machine the tests run on
// (x86-64 natively, aarch64 under emulation), whatever its own long double is.
#include <fstream>
#include <string>
#include <vector>

#include "quorvel_e2e.h"
#include "support/bytes.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Profile& terminal = xterm_256color;

using support::spaced_hex;

struct SavedCase {
    const char* name;
    const char* loaded;             // fu, fo, r in the file before the start, as hex; nullptr: no file
    std::vector<std::string> keys;  // on the main screen
    const char* fields[3];          // fu, fo, r as the fields then show them
    const char* saved;              // fu, fo, r in the file after ESC
};

void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

const SavedCase saved_cases[] = {
    // 10000 + 1 + 10 + 100, 8800 - 1 - 10 - 100, 15000 + 1 + 10 + 1000 - 1: exact sums.
    {"EveryStepFromTheDefaults",
     nullptr,
     {"Up", "M-Up", "C-Up", "Left", "M-Left", "C-Left", "PPage", "M-PPage", "C-PPage", "NPage"},
     {"10.111Khz", "8.689Khz", "16.010Kohm"},
     "00 00 00 00 00 00 FC 9D 0C 40 "   // 10111
     "00 00 00 00 00 00 C4 87 0C 40 "   // 8689
     "00 00 00 00 00 00 28 FA 0C 40"},  // 16010
    // A step across a power of two drops the lowest bit, and the next step starts from what
    // was kept: 1023 + 2^-54 plus 1 lies halfway and goes down to the even 1024, so minus 1
    // gives 1023; 4090 + 3 * 2^-52 plus 10 lies halfway and goes up to 4100 + 2^-50, so minus 10
    // gives 4090 + 2^-50. 999500.25 plus 1000 passes the upper bound of R and stops there.
    {"TiesGoToEvenWhereAStepCrossesAPowerOfTwo",
     "01 00 00 00 00 00 C0 FF 08 40 "  // 1023 + 2^-54
     "03 00 00 00 00 00 A0 FF 0A 40 "  // 4090 + 3 * 2^-52
     "00 00 00 00 00 C4 04 F4 12 40",  // 999500.25
     {"Up", "Down", "M-Right", "M-Left", "C-PPage", "NPage"},
     {"1.023Khz", "4.090Khz", "999.999Kohm"},
     "00 00 00 00 00 00 C0 FF 08 40 "   // 1023
     "04 00 00 00 00 00 A0 FF 0A 40 "   // 4090 + 2^-50
     "00 00 00 00 00 F0 23 F4 12 40"},  // 999999
    // 1 + 65 * 2^-63 plus 100 keeps 58 bits of the fraction: 65/64 of the new last place rounds
    // to 101 + 2^-57; plus 100 again lies halfway and goes down to the even 201 (one rounding
    // of the whole 1 + 65 * 2^-63 + 200 would give 201 + 2^-56). 10.5 - 1 and
    // 1500 - 1000 - 1000 pass the lower bounds.
    {"EachStepRoundedOnItsOwnAndTheLowerBounds",
     "41 00 00 00 00 00 00 80 FF 3F "  // 1 + 65 * 2^-63
     "00 00 00 00 00 00 00 A8 02 40 "  // 10.5
     "00 00 00 00 00 00 80 BB 09 40",  // 1500
     {"C-Up", "C-Up", "Left", "C-NPage", "C-NPage"},
     {"0.201Khz", "0.010Khz", "0.010Kohm"},
     "00 00 00 00 00 00 00 C9 06 40 "   // 201
     "00 00 00 00 00 00 00 A0 02 40 "   // 10
     "00 00 00 00 00 00 00 A0 02 40"},  // 10
};

class SavedBytes : public QuorvelTest, public testing::WithParamInterface<SavedCase> {};

TEST_P(SavedBytes, FileHoldsExactlyTheseBytes) {
    const SavedCase& c = GetParam();
    const fs::path file = dir_ / "quorvel.rem";
    if (c.loaded) {
        std::ofstream out(file, std::ios::binary);
        out << support::settings_file(c.loaded);
        ASSERT_TRUE(out.flush()) << "cannot write " << file;
    }
    ASSERT_NO_FATAL_FAILURE(start_program(terminal));
    ASSERT_NO_FATAL_FAILURE(wait_for_start_screen());
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    Grid g = tmux_.wait_for([](const Grid& g) { return g.find("Ergebnisse:") != 0; });
    ASSERT_NE(g.find("Ergebnisse:"), 0) << g.dump();

    ASSERT_TRUE(tmux_.send_keys(c.keys)) << tmux_.last_error();
    // Every key taken before ESC: the fields of rows 7, 10 and 13 show where they led.
    const int rows[3] = {7, 10, 13};
    auto fields_shown = [&](const Grid& g) {
        for (int i = 0; i < 3; ++i) {
            const std::string text = g.text(rows[i]);
            const std::string want = std::string(": ") + c.fields[i];
            if (text.size() < want.size() || text.compare(text.size() - want.size(), want.size(), want) != 0)
                return false;
        }
        return true;
    };
    g = tmux_.wait_for(fields_shown);
    ASSERT_TRUE(fields_shown(g)) << g.dump();
    ASSERT_NO_FATAL_FAILURE(leave());

    EXPECT_EQ(spaced_hex(support::read_file(file)), spaced_hex(support::settings_file(c.saved)));
}

INSTANTIATE_TEST_SUITE_P(KeySequences, SavedBytes, testing::ValuesIn(saved_cases),
                         [](const testing::TestParamInfo<SavedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
