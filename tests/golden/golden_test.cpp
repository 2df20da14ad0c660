// The golden cases (tools/make_golden.cpp, made on the x87): for each, the program's key table,
// value fields, results panel and saved bytes must show exactly what the hardware gave. Needs
// no hardware reference, so it runs the same on every machine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/quorvel.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/presenter.h"
#include "settings/layout.h"
#include "support/bytes.h"
#include "support/screen_text.h"

using support::row_text;

namespace {

using Bytes = std::array<unsigned char, 10>;

// One line of the golden file, split up. The values stay as raw 10-byte images so that they can be
// compared bit for bit; `line` is kept only for the failure message.
struct Case {
    int line;
    Bytes before[3];
    int key;
    Bytes after[3];
    std::string fields[3];
    std::string figures[7];
};

// The length is checked on both sides of the conversion, 20 characters in and 10 bytes out, so the
// copy fills the array exactly.
Bytes parse_bytes(const std::string& hex) {
    if (hex.size() != 20) throw std::runtime_error("not 10 bytes: " + hex);
    const std::string bytes = support::from_spaced_hex(hex);
    if (bytes.size() != 10) throw std::runtime_error("not 10 bytes: " + hex);
    Bytes b{};
    std::memcpy(b.data(), bytes.data(), b.size());
    return b;
}

// Tab-separated columns: 0 to 2 the values before the key, 3 the key, 4 to 6 the values after it,
// 7 to 9 the value fields, 10 to 16 the figures. A malformed line throws instead of being skipped,
// so a damaged file cannot pass with fewer cases.
std::vector<Case> read_cases() {
    std::ifstream in(QUORVEL_GOLDEN_FILE);
    if (!in) throw std::runtime_error("cannot read " QUORVEL_GOLDEN_FILE);
    std::vector<Case> cases;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        // A tab at the very end of a line yields no empty last field, so such a line comes out one
        // short and is refused below.
        for (std::string s; std::getline(fields, s, '\t');) f.push_back(s);
        if (f.size() != 17) throw std::runtime_error("line " + std::to_string(n) + ": 17 fields wanted");
        Case c;
        c.line = n;
        for (int i = 0; i < 3; ++i) {
            c.before[i] = parse_bytes(f[i]);
            // A "-" stands for a value the key left alone; it copies before[i], which must
            // therefore be parsed first.
            c.after[i] = f[4 + i] == "-" ? c.before[i] : parse_bytes(f[4 + i]);
            c.fields[i] = f[7 + i];
        }
        c.key = std::stoi(f[3]);
        for (int i = 0; i < 7; ++i) c.figures[i] = f[10 + i];
        cases.push_back(c);
    }
    return cases;
}

extended::Real value(const Bytes& b) { return extended::Real::from_bytes(b); }

// Takes blanks off the right end only, so the indentation still counts in comparisons. For an
// all-blank row the search gives npos, and adding 1 wraps to 0, which erases everything.
std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace

TEST(GoldenCases, TheProgramShowsAndSavesWhatTheX87Gave) {
    const std::vector<Case> cases = read_cases();
    ASSERT_GT(cases.size(), 3000u);
    int failed = 0;
    for (const Case& c : cases) {
        // A fresh screen for each case, so that text left by the previous one cannot make this one
        // pass.
        console::screen() = console::Screen{};
        app::Parameters values{value(c.before[0]), value(c.before[1]), value(c.before[2])};
        app::draw_main_screen(values);
        // Key 0 means no key: the values then go to the results as they were loaded.
        if (c.key != 0) app::apply_key(c.key, values);
        app::draw_results(values);

        const auto image = settings::file_image(values.fu, values.fo, values.r);
        const console::Screen& s = console::screen();
        const std::string shown[] = {
            trimmed(row_text(s, 7, 58, 69)), trimmed(row_text(s, 10, 58, 69)),
            trimmed(row_text(s, 13, 58, 69))};
        const std::string* f = c.figures;
        // The expected rows carry no trailing blanks because they are compared with trimmed screen
        // rows. Only the ü lies outside ASCII, hence the `_cp` literal.
        const std::string panel[] = {
            "  Frequenz-Mitte: " + f[0] + "Khz                 Mit (ESC) Programm beenden!",
            "      Bandbreite: " + f[1] + "Khz",
            std::string("            Güte: "_cp) + f[2],
            "              C1: " + f[3] + "nf  oder " + f[4] + "pf",
            "              C2: " + f[5] + "nf  oder " + f[6] + "pf",
        };
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            // The image begins with the three values at offsets 0, 10 and 20; only these 30 bytes
            // are compared.
            ok &= std::memcmp(image.data() + 10 * i, c.after[i].data(), 10) == 0;
            ok &= shown[i] == c.fields[i];
        }
        for (int i = 0; i < 5; ++i) ok &= trimmed(row_text(s, 19 + i)) == panel[i];
        // Every failing case is counted, but only the first ten are printed in full; the total
        // appears after the loop.
        if (!ok && ++failed <= 10) {
            std::string panel;
            for (int row = 19; row <= 23; ++row) panel += row_text(s, row) + "\n";
            ADD_FAILURE() << "golden line " << c.line << ", key " << c.key << ": fields " << shown[0]
                          << " " << shown[1] << " " << shown[2] << ", panel:\n"
                          << panel;
        }
    }
    EXPECT_EQ(failed, 0) << "of " << cases.size() << " golden cases";
}

// At every corner of the key bounds the panel keeps to its rows: the separator the widest at 79
// columns, every other row at most 72, rows 24 and 25 blank. At the corners of what a settings
// file may bring, the centre frequency's row grows by a digit, still within the separator.
TEST(GoldenCases, EveryPanelRowFitsAtTheBounds) {
    const double bounds[][2] = {{10, 500000}, {10, 500000}, {10, 1000000}};
    const double loaded[2] = {1, 9999999};
    for (int corner = 0; corner < 16; ++corner) {
        double v[3];
        // Bits 0 to 2 of `corner` choose the low or high end for each value, and bit 3 switches to
        // the `loaded` range. Corner 5 gives 500000, 10, 1000000; corner 10 gives 1, 9999999, 1.
        for (int k = 0; k < 3; ++k) v[k] = corner & 8 ? loaded[(corner >> k) & 1] : bounds[k][(corner >> k) & 1];
        console::screen() = console::Screen{};
        app::draw_results(app::Parameters{extended::Real::from_double(v[0]), extended::Real::from_double(v[1]),
                                          extended::Real::from_double(v[2])});
        const console::Screen& s = console::screen();
        SCOPED_TRACE(std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]));
        EXPECT_EQ(trimmed(row_text(s, 17)).size(), 79u);
        for (int row = 18; row <= 23; ++row) {
            const std::string text = trimmed(row_text(s, row));
            EXPECT_GT(text.size(), 0u) << row;
            EXPECT_LE(text.size(), corner & 8 ? 79u : 72u) << row << ": " << text;
        }
        EXPECT_EQ(trimmed(row_text(s, 24)), "");
        EXPECT_EQ(trimmed(row_text(s, 25)), "");
    }
}
