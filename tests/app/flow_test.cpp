// The whole program on the headless presenter: start screen, main screen, exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/quorvel.h"
#include "console/cp437.h"
#include "support/headless.h"
#include "screen_text.h"

using testing_screen::expect_row;
using testing_screen::ProgramDir;
using testing_screen::Run;

namespace {

constexpr std::uint8_t title = 0x3F;   // white on cyan
constexpr std::uint8_t green = 0x7A;   // light green on light grey
constexpr std::uint8_t black = 0x70;   // black on light grey
constexpr std::uint8_t red = 0x74;     // red on light grey
constexpr std::uint8_t dgreen = 0x72;  // green on light grey
constexpr std::uint8_t plain = 0x07;   // light grey on black

class Flow : public ::testing::Test {
protected:
    void run(std::vector<int> keys) {
        console::screen() = console::Screen{};
        presenter = console::HeadlessPresenter(std::move(keys));
        console::attach(&presenter);
        app::run();
        console::attach(nullptr);
    }
    const console::Screen& final_screen() { return console::screen(); }

    ProgramDir dir;
    console::HeadlessPresenter presenter;
};

void expect_title_bar(const console::Screen& s) {
    const std::string stars(78, '*');
    expect_row(s, 1, {{" " + stars, title}}, title);
    expect_row(s, 2, {{" *                           NF-Bandfilter-Berechnung                         *", title}}, title);
    expect_row(s, 3, {{" " + stars, title}}, title);
}

void expect_start_screen(const console::Screen& s) {
    expect_title_bar(s);
    const std::vector<std::vector<Run>> body = {
        {{" ACHTUNG:", green}},
        {{" Es wurde eine Optimierungs-Eingabe verwendet. Dabei braucht man nicht alles", black}},
        {{" erneut eingeben.", black}},
        {{" ", black}},
        {{" Einen Kondensator von 22.4321 pF kann man zwar nicht exakt realisieren!", black}},
        {{" Es läßt sich aber leicht der Einfluß der Bauelemente-Toleranzen auf die"_cp, black}},
        {{" Eckfrequenzen nachvollziehen!", black}},
        {},
        {{" Die untere und obere Grenzfrequenz ist die 3dB-Grenze. Dies heißt, daß"_cp, black}},
        {{" das 0,741 fache bei diesen Frequenz-Eckpunkten vorhanden ist.", black}},
        {{" Bei der Mittenfrequenz wäre die Durchlaßverstärkung gleich 1 !"_cp, black}},
        {{" Die tatsächlich Dämpfung des Filters wird hier nicht ermittelt."_cp, black}},
        {},
        {{" Und noch ein Tipp: Es macht sich gut den Widerstand R niederohmig zu halten.", black}},
        {{" (So bei ca. 1-2Kohm)", black}},
        {{" Achtung: Damit liegt auch die Ein- und Ausgangs-Impedanz bei ca. 1-2 Kohm!", black}},
        {},
        {{" Beim Verlassen des Programms werden die Werte zwischen gespeichert.", black}},
        {},
        {{"               (ESC)", red}, {"-Programm verlassen.", black}},
        {{" (Leertaste / Space)", red}, {"-Weiter im Programm", black}},
        {},
    };
    for (int row = 4; row <= 25; ++row) expect_row(s, row, body[row - 4], green);
    EXPECT_FALSE(s.cursor_visible());
}

void expect_main_screen(const console::Screen& s, const char* fu, const char* fo, const char* r) {
    expect_title_bar(s);
    const std::vector<std::vector<Run>> rows = {
        {{std::string(35, ' '), black}, {"In Verbindung mit ALT / Strg Tasten", red}},
        {{"              ││ C1                "_cp, black}, {"in 10-/100-ten Schritten.", red}},
        {{"     ┌────────┤├─────────┐"_cp, black}},
        {{"     │        ││         │         Untere Grenzfrequenz: "_cp + std::string(fu) + "Khz", black}},
        {{"     │  ┌────┐   ┌────┐  │         Mit \x18 und \x19 verändern!"_cp, black}},
        {{"   ──┴──┤ R  ├─┬─┤ R  ├──┴──"_cp, black}},
        {{"        └────┘ │ └────┘            Obere  Grenzfrequenz: "_cp + std::string(fo) + "Khz", black}},
        {{"             ──┴──                 Mit \x1a und \x1b verändern!"_cp, black}},
        {{"             ──┬──"_cp, black}},
        {{"               │   C2                      Widerstand R: "_cp + std::string(r) + "Kohm", black}},
        {{"           ────┴────               Mit Bild\x18 und Bild\x19 verändern!"_cp, black}},
        {{"                                   Kommt dem Ein- und Ausgangswiderstand nahe.", black}},
        {},
    };
    for (int row = 4; row <= 16; ++row) expect_row(s, row, rows[row - 4], black);
}

void expect_panel(const console::Screen& s, const std::vector<std::string>& v) {
    expect_row(s, 17, {{std::string(79, '='), black}}, black);
    expect_row(s, 18, {{"      Ergebnisse:", dgreen}}, black);
    expect_row(s, 19,
               {{"  Frequenz-Mitte: " + v[0] + "Khz                 Mit ", black},
                {"(ESC)", red},
                {" Programm beenden!", black}},
               black);
    expect_row(s, 20, {{"      Bandbreite: " + v[1] + "Khz", black}}, black);
    expect_row(s, 21, {{"            Güte: "_cp + v[2], black}}, black);
    expect_row(s, 22, {{"              C1: " + v[3] + "nf  oder " + v[4] + "pf", black}}, black);
    expect_row(s, 23, {{"              C2: " + v[5] + "nf  oder " + v[6] + "pf", black}}, black);
    expect_row(s, 24, {}, black);
    expect_row(s, 25, {}, black);
}

void expect_sign_off(const console::Screen& s, int first_row) {
    expect_row(s, first_row, {{"            NF-Bandfilter-Berechnung beendet.", plain}}, plain);
    expect_row(s, first_row + 1, {{"            Auf Wiedersehen!", plain}}, plain);
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), first_row + 3);
    EXPECT_EQ(s.cursor_col(), 1);
}

// The failure message as a failed save leaves it: a cleared light grey on black screen, the
// text from column 1 of row 8, nothing else.
::testing::AssertionResult shows_save_message(const console::Screen& s) {
    // ä and ß as code page 437 bytes 132 and 225.
    std::string text = " Datei \"quorvel.rem\" l\x84\xE1t sich nicht speichern!";
    for (int row = 1; row <= console::Screen::rows; ++row)
        for (int col = 1; col <= console::Screen::cols; ++col) {
            unsigned char want = ' ';
            if (row == 8 && col <= static_cast<int>(text.size()))
                want = static_cast<unsigned char>(text[col - 1]);
            const console::Cell& c = s.at(col, row);
            if (c.ch != want || c.attr != 0x07)
                return ::testing::AssertionFailure()
                       << "cell " << col << "," << row << " is " << int(c.ch) << "/" << int(c.attr)
                       << ", expected " << int(want) << "/7";
        }
    return ::testing::AssertionSuccess();
}

const std::vector<std::string> default_panel = {"9.400", "1.200", "49.218", "0.011", "11.467", "111.111", "111111.111"};

}  // namespace

TEST_F(Flow, StartMainAndExit) {
    run({' ', 27});
    ASSERT_EQ(presenter.key_reads.size(), 2u);
    expect_start_screen(presenter.key_reads[0]);
    expect_main_screen(presenter.key_reads[1], "10.000", "8.800", "15.000");
    expect_panel(presenter.key_reads[1], default_panel);

    const console::Screen& s = final_screen();
    for (int row = 1; row <= 8; ++row) expect_row(s, row, {}, plain);
    expect_sign_off(s, 9);
    expect_row(s, 11, {}, plain);
    EXPECT_TRUE(presenter.delays.empty());
}

TEST_F(Flow, EscOnTheStartScreenSkipsTheMainScreen) {
    run({27});
    ASSERT_EQ(presenter.key_reads.size(), 1u);
    expect_sign_off(final_screen(), 9);
}

TEST_F(Flow, OtherKeysRedrawTheSameStartScreen) {
    // Ctrl+C, a letter, Enter, then an extended key's 0 and an unknown scan code.
    run({3, 'x', 13, 0, 59, 27});
    ASSERT_EQ(presenter.key_reads.size(), 6u);
    for (const auto& s : presenter.key_reads) expect_start_screen(s);
}

TEST_F(Flow, ExtendedKeysOnTheStartScreenArriveAsTwoCodes) {
    run({0, 32, 27});  // Alt+D: the 0 redraws, the 32 opens the main screen
    ASSERT_EQ(presenter.key_reads.size(), 3u);
    expect_start_screen(presenter.key_reads[1]);
    expect_main_screen(presenter.key_reads[2], "10.000", "8.800", "15.000");

    run({0, 27});  // Alt+]: the scan code 27 leaves
    ASSERT_EQ(presenter.key_reads.size(), 2u);
    expect_sign_off(final_screen(), 9);
}

TEST_F(Flow, EveryKeyOnTheMainScreenRedrawsThePanel) {
    // Ctrl+C, a letter, an extended key the table lacks, and Up.
    run({' ', 3, 'q', 0, 71, 0, 72, 27});
    ASSERT_EQ(presenter.key_reads.size(), 8u);
    for (std::size_t i = 1; i < 7; ++i) {
        expect_main_screen(presenter.key_reads[i], "10.000", "8.800", "15.000");
        expect_panel(presenter.key_reads[i], default_panel);
    }
    // Up: the lower cut-off is one hertz higher, and the panel follows (9400.5 Hz shows as
    // 9.400, below the tie).
    expect_main_screen(presenter.key_reads[7], "10.001", "8.800", "15.000");
    expect_panel(presenter.key_reads[7], {"9.400", "1.201", "49.180", "0.011", "11.475", "111.019", "111018.596"});
}

TEST_F(Flow, AFailedSaveShowsItsMessageForFiveSecondsAndSignsOffBelowIt) {
    const std::string rem = dir.path + "/quorvel.rem";
    // A read-only file (no write bit, so also for root), and a directory in the file's place.
    for (bool read_only_file : {true, false}) {
        if (read_only_file) {
            std::ofstream(rem) << "old";
            ASSERT_EQ(::chmod(rem.c_str(), 0444), 0);
        } else {
            std::filesystem::create_directory(rem);
        }
        run({27});
        EXPECT_EQ(presenter.delays, std::vector<unsigned>{5000});
        ASSERT_EQ(presenter.pauses.size(), 1u);
        EXPECT_TRUE(shows_save_message(presenter.pauses[0]));
        const console::Screen& s = final_screen();
        expect_row(s, 8, {{" Datei \"quorvel.rem\" l\x84\xE1t sich nicht speichern!", plain}}, plain);
        expect_sign_off(s, 16);
        std::filesystem::remove(rem);
    }
}
