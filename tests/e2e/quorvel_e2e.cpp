#include "quorvel_e2e.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "filter/filter.h"

namespace e2e {

std::string profile_name(const testing::TestParamInfo<Profile>& info) {
    std::string name;
    for (const char* c = info.param.term; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

void PrintTo(const Profile& p, std::ostream* os) { *os << "TERM=" << p.term; }

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey) in ANSI numbers.
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

int terminal_fg(const Profile& p, int pc) { return ansi_of_pc[pc & 7] + (p.sixteen && (pc & 8) ? 8 : 0); }
bool terminal_bold(const Profile& p, int pc) { return !p.sixteen && (pc & 8); }
int terminal_bg(int pc) { return ansi_of_pc[pc & 7]; }

ScreenPicture title_bar() {
    const std::string stars = " " + std::string(78, '*');
    return {
        {1, 11, {{stars, 15}}},
        {2, 11, {{" *                           NF-Bandfilter-Berechnung                         *", 15}}},
        {3, 11, {{stars, 15}}},
    };
}

ScreenPicture start_screen() {
    ScreenPicture s = title_bar();
    const ScreenPicture body = {
        {4, 7, {{" ACHTUNG:", 10}}},
        {5, 7, {{" Es wurde eine Optimierungs-Eingabe verwendet. Dabei braucht man nicht alles", 0}}},
        {6, 7, {{" erneut eingeben.", 0}}},
        {7, 7, {}},
        {8, 7, {{" Einen Kondensator von 22.4321 pF kann man zwar nicht exakt realisieren!", 0}}},
        {9, 7, {{" Es läßt sich aber leicht der Einfluß der Bauelemente-Toleranzen auf die", 0}}},
        {10, 7, {{" Eckfrequenzen nachvollziehen!", 0}}},
        {11, 7, {}},
        {12, 7, {{" Die untere und obere Grenzfrequenz ist die 3dB-Grenze. Dies heißt, daß", 0}}},
        {13, 7, {{" das 0,741 fache bei diesen Frequenz-Eckpunkten vorhanden ist.", 0}}},
        {14, 7, {{" Bei der Mittenfrequenz wäre die Durchlaßverstärkung gleich 1 !", 0}}},
        {15, 7, {{" Die tatsächlich Dämpfung des Filters wird hier nicht ermittelt.", 0}}},
        {16, 7, {}},
        {17, 7, {{" Und noch ein Tipp: Es macht sich gut den Widerstand R niederohmig zu halten.", 0}}},
        {18, 7, {{" (So bei ca. 1-2Kohm)", 0}}},
        {19, 7, {{" Achtung: Damit liegt auch die Ein- und Ausgangs-Impedanz bei ca. 1-2 Kohm!", 0}}},
        {20, 7, {}},
        {21, 7, {{" Beim Verlassen des Programms werden die Werte zwischen gespeichert.", 0}}},
        {22, 7, {}},
        {23, 7, {{"               (ESC)", 4}, {"-Programm verlassen.", 0}}},
        {24, 7, {{" (Leertaste / Space)", 4}, {"-Weiter im Programm", 0}}},
        {25, 7, {}},
    };
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

ScreenPicture main_screen(const std::string& fu, const std::string& fo, const std::string& r,
                       const std::vector<std::string>& z) {
    // z: centre frequency, bandwidth, Güte, C1 nF, C1 pF, C2 nF, C2 pF, as shown.
    ScreenPicture s = title_bar();
    const ScreenPicture body = {
        {4, 7, {{"                                   ", 0}, {"In Verbindung mit ALT / Strg Tasten", 4}}},
        {5, 7, {{"              ││ C1                ", 0}, {"in 10-/100-ten Schritten.", 4}}},
        {6, 7, {{"     ┌────────┤├─────────┐", 0}}},
        {7, 7, {{"     │        ││         │         Untere Grenzfrequenz: " + fu + "Khz", 0}}},
        {8, 7, {{"     │  ┌────┐   ┌────┐  │         Mit ↑ und ↓ verändern!", 0}}},
        {9, 7, {{"   ──┴──┤ R  ├─┬─┤ R  ├──┴──", 0}}},
        {10, 7, {{"        └────┘ │ └────┘            Obere  Grenzfrequenz: " + fo + "Khz", 0}}},
        {11, 7, {{"             ──┴──                 Mit → und ← verändern!", 0}}},
        {12, 7, {{"             ──┬──", 0}}},
        {13, 7, {{"               │   C2                      Widerstand R: " + r + "Kohm", 0}}},
        {14, 7, {{"           ────┴────               Mit Bild↑ und Bild↓ verändern!", 0}}},
        {15, 7, {{"                                   Kommt dem Ein- und Ausgangswiderstand nahe.", 0}}},
        {16, 7, {}},
        {17, 7, {{std::string(79, '='), 0}}},
        {18, 7, {{"      Ergebnisse:", 2}}},
        {19, 7, {{"  Frequenz-Mitte: " + z.at(0) + "Khz                 Mit ", 0}, {"(ESC)", 4}, {" Programm beenden!", 0}}},
        {20, 7, {{"      Bandbreite: " + z.at(1) + "Khz", 0}}},
        {21, 7, {{"            Güte: " + z.at(2), 0}}},
        {22, 7, {{"              C1: " + z.at(3) + "nf  oder " + z.at(4) + "pf", 0}}},
        {23, 7, {{"              C2: " + z.at(5) + "nf  oder " + z.at(6) + "pf", 0}}},
        {24, 7, {}},
        {25, 7, {}},
    };
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

ScreenPicture default_main_screen() {
    return main_screen("10.000", "8.800", "15.000",
                       {"9.400", "1.200", "49.218", "0.011", "11.467", "111.111", "111111.111"});
}

ScreenPicture main_screen_of(extended::Real fu, extended::Real fo, extended::Real r) {
    using extended::fixed3;
    // As the program prints them: fields over 1000.0f, the panel's figures as it scales them.
    const extended::Real thousand = extended::Real::from_float(1000.0f);
    const filter::Results z = filter::compute(fu, fo, r);
    return main_screen(fixed3(fu / thousand), fixed3(fo / thousand), fixed3(r / thousand),
                       {fixed3(z.F / thousand), fixed3(z.B / thousand), fixed3(z.Q), fixed3(z.C1),
                        fixed3(z.C1 * thousand), fixed3(z.C2), fixed3(z.C2 * thousand)});
}

namespace {

std::string describe(const Cell& c) {
    std::ostringstream o;
    o << "fg " << c.fg << " bg " << c.bg << (c.bold ? " bold" : "")
      << (c.blink ? " blink" : "") << (c.reverse ? " reverse" : "") << (c.reported ? "" : " (not reported)");
    return o.str();
}

}  // namespace

testing::AssertionResult shows(const Grid& g, const Profile& p, const ScreenPicture& picture) {
    if (g.rows() == 0) return testing::AssertionFailure() << "no pane could be captured";
    std::vector<std::string> faults;
    for (int row = 1; row <= g.rows(); ++row) {
        const RowPicture* rs = nullptr;
        for (const RowPicture& s : picture)
            if (s.row == row) rs = &s;
        std::vector<std::string> chars;
        std::vector<int> fgs;
        for (const Piece& piece : rs ? rs->pieces : std::vector<Piece>{})
            for (const std::string& ch : utf8_chars(piece.text)) {
                chars.push_back(ch);
                fgs.push_back(piece.fg);
            }
        std::string want;
        for (const std::string& ch : chars) want += ch;
        while (!want.empty() && want.back() == ' ') want.pop_back();
        if (g.text(row) != want) {
            faults.push_back("row " + std::to_string(row) + ": expected \"" + want + "\"\n        got      \"" +
                             g.text(row) + "\"");
            continue;
        }
        if (!rs || rs->bg < 0) continue;
        const int bg = terminal_bg(rs->bg);
        // Neighbouring cells with the same fault are reported as one run.
        std::string run_fault;
        std::string run_text;
        int run_start = 0;
        auto end_run = [&](int col) {
            if (!run_fault.empty())
                faults.push_back("row " + std::to_string(row) + " cols " + std::to_string(run_start) + "-" +
                                 std::to_string(col - 1) + " \"" + run_text + "\": " + run_fault);
            run_fault.clear();
            run_text.clear();
        };
        // The program's screen is 80 columns wide; what a larger terminal shows beside it only
        // has to be blank (the row's text says so).
        for (int col = 1; col <= g.cols() && col <= 80; ++col) {
            const Cell& c = g.at(col, row);
            std::size_t i = static_cast<std::size_t>(col - 1);
            bool drawn = i < chars.size() && !c.blank();
            bool ok;
            std::ostringstream want_attr;
            if (drawn) {
                int fg = fgs[i];
                ok = c.fg == terminal_fg(p, fg) && c.bold == terminal_bold(p, fg) && c.bg == bg && !c.blink &&
                     !c.reverse;
                want_attr << "fg " << terminal_fg(p, fg) << " bg " << bg << (terminal_bold(p, fg) ? " bold" : "");
            } else {
                // A blank shows only its background; tmux keeps none for a row's cleared tail.
                ok = !c.reported || (c.bg == bg && !c.reverse);
                want_attr << "bg " << bg;
            }
            std::string fault = ok ? "" : "expected " + want_attr.str() + ", got " + describe(c);
            if (fault != run_fault) {
                end_run(col);
                run_fault = fault;
                run_start = col;
            }
            run_text += c.ch;
        }
        end_run(std::min(g.cols(), 80) + 1);
    }
    if (faults.empty()) return testing::AssertionSuccess();
    testing::AssertionResult r = testing::AssertionFailure();
    r << faults.size() << " difference(s) on " << p.term << ":\n";
    for (std::size_t i = 0; i < faults.size() && i < 20; ++i) r << "  " << faults[i] << "\n";
    r << "screen:\n" << g.dump();
    return r;
}

void QuorvelTest::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << "cannot make a temporary directory";
    dir_ = tmpl;
    std::error_code ec;
    std::filesystem::copy_file(QUORVEL_BINARY, dir_ / "quorvel", ec);
    ASSERT_FALSE(ec) << "cannot copy " << QUORVEL_BINARY << ": " << ec.message();
}

void QuorvelTest::TearDown() {
    tmux_.kill();  // first, so nothing still runs in the directory
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

void QuorvelTest::start_program(const Profile& p, int cols, int rows) {
    Tmux::Options o;
    o.cwd = dir_.string();
    o.term = p.term;
    o.cols = cols;
    o.rows = rows;
    ASSERT_TRUE(tmux_.start({"./quorvel"}, o)) << tmux_.last_error();
}

void QuorvelTest::start_shell(const Profile& p) {
    Tmux::Options o;
    o.cwd = dir_.string();
    o.term = p.term;
    o.env = {std::string("PS1=") + prompt + " ", "HISTFILE=/dev/null"};
    ASSERT_TRUE(tmux_.start({"bash", "--norc", "--noprofile", "-i"}, o)) << tmux_.last_error();
    Grid g = tmux_.wait_for([](const Grid& g) { return g.text(1) == prompt; });
    ASSERT_EQ(g.text(1), prompt) << "no shell prompt:\n" << g.dump();
}

void QuorvelTest::type_line(const std::string& line) {
    ASSERT_TRUE(tmux_.send_text(line)) << tmux_.last_error();
    ASSERT_TRUE(tmux_.send_keys({"Enter"})) << tmux_.last_error();
}

}  // namespace e2e
