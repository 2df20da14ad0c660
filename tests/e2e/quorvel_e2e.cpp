/*
 * Compares a captured terminal grid with the expected picture or figures, and drives the program
 * under test in a tmux pane. SetUp puts a copy of the binary into the test's own directory, a
 * start method runs a command there through the shared tmux_ member, and the later steps send keys
 * and wait for the screen they should lead to. The comparisons return assertion results that carry
 * the mismatches and a dump of the screen. The steps use fatal assertions, which leave only the
 * current function, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop as well.
 */
#include "quorvel_e2e.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <sstream>

#include "support/grid.h"

namespace e2e {

// Maps byte by byte, so "xterm-256color" becomes "xterm_256color". The cast matters because
// isalnum is undefined for negative char values.
std::string test_name_of(const Profile& p) {
    std::string name;
    for (const char* c = p.term; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

std::string profile_name(const testing::TestParamInfo<Profile>& info) { return test_name_of(info.param); }

// GoogleTest finds this by argument-dependent lookup when it prints a profile, so it has to stay
// in the namespace of Profile.
void PrintTo(const Profile& p, std::ostream* os) { *os << "TERM=" << p.term; }

// Colour 12 goes through whole on a 16-colour profile. With 8 colours it becomes 12 & 7 = 4, and
// terminal_bold supplies the lost bit 8 as bold.
int terminal_fg(const Profile& p, int pc) { return support::ansi_colour(p.sixteen ? pc : pc & 7); }
bool terminal_bold(const Profile& p, int pc) { return !p.sixteen && (pc & 8); }
int terminal_bg(int pc) { return support::ansi_colour(pc & 7); }

namespace {

std::string describe(const Cell& c) {
    std::ostringstream o;
    o << "fg " << c.fg << " bg " << c.bg << (c.bold ? " bold" : "")
      << (c.blink ? " blink" : "") << (c.reverse ? " reverse" : "") << (c.reported ? "" : " (not reported)");
    return o.str();
}

}  // namespace

testing::AssertionResult shows(const Grid& g, const Profile& p, const ScreenPicture& picture) {
    // Without this check an empty grid would skip the loop below, collect no faults and count as a
    // match.
    if (g.rows() == 0) return testing::AssertionFailure() << "no pane could be captured";
    std::vector<std::string> faults;
    for (int row = 1; row <= g.rows(); ++row) {
        // Stays null for a row the picture doesn't mention; if several entries name the same row,
        // the last one wins.
        const support::RowPicture* rs = nullptr;
        for (const support::RowPicture& s : picture)
            if (s.row == row) rs = &s;
        std::vector<std::string> chars;
        std::vector<int> fgs;
        for (const support::Piece& piece : rs ? rs->pieces : std::vector<support::Piece>{})
            for (const std::string& ch : support::utf8_chars(piece.text)) {
                // One entry per character in both vectors, so that index col - 1 finds a column's
                // colour. This holds as long as each character fills one cell.
                chars.push_back(ch);
                fgs.push_back(piece.fg);
            }
        const std::string want = support::text(picture, row);
        if (g.text(row) != want) {
            faults.push_back("row " + std::to_string(row) + ": expected \"" + want + "\"\n        got      \"" +
                             g.text(row) + "\"");
            // Once the text differs, columns no longer line up with the expected characters, and
            // colour faults would be noise.
            continue;
        }
        // A row without a picture, or with a negative background, is checked for its text only.
        if (!rs || rs->bg < 0) continue;
        const int bg = terminal_bg(rs->bg);
        // Neighbouring cells with the same fault are reported as one run.
        std::string run_fault;
        std::string run_text;
        int run_start = 0;
        // `col` is the first column after the run: a fault in columns 5 to 7 is closed with 8 and
        // reported as "cols 5-7". An empty run_fault means the cells matched, and their text is
        // just dropped.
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
            // A space inside the text counts as not drawn, so its foreground and bold are not
            // compared. The index test also guards fgs[i] below.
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
            // The whole message is compared, so a run also ends where the fault changes from one
            // kind to another, not only where it stops.
            if (fault != run_fault) {
                end_run(col);
                run_fault = fault;
                run_start = col;
            }
            run_text += c.ch;
        }
        // Closes a run that reaches the last compared column; on 80 columns or more this passes
        // 81, giving an end of 80.
        end_run(std::min(g.cols(), 80) + 1);
    }
    if (faults.empty()) return testing::AssertionSuccess();
    testing::AssertionResult r = testing::AssertionFailure();
    r << faults.size() << " difference(s) on " << p.term << ":\n";
    // At most 20 faults are listed, while the count above gives them all.
    for (std::size_t i = 0; i < faults.size() && i < 20; ++i) r << "  " << faults[i] << "\n";
    r << "screen:\n"
      << g.dump();
    return r;
}

bool start_screen_is_up(const Grid& g) { return g.text(24).find("Space") != std::string::npos; }

testing::AssertionResult shows_figures(const Grid& g, const Figures& figures) {
    // clang-format off
    const std::vector<std::vector<std::string>> want = {
        {figures.fu},       {figures.fo},       {figures.r},
        {figures.panel[0]}, {figures.panel[1]}, {figures.panel[2]},
        {figures.panel[3], figures.panel[4]},   {figures.panel[5], figures.panel[6]}};
    // clang-format on
    const int rows[] = {7, 10, 13, 19, 20, 21, 22, 23};
    // Only numbers with a decimal point match: "10.111Khz" yields "10.111", and a bare "10" is
    // passed over.
    static const std::regex number("[0-9]+\\.[0-9]+");
    testing::AssertionResult faults = testing::AssertionFailure();
    bool ok = true;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const std::string text = g.text(rows[i]);
        std::vector<std::string> got;
        // The iterators point into `text`, which therefore has to be a named string that outlives
        // the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) got.push_back(it->str());
        // Compares the whole list, so a missing, extra or swapped number fails as much as a wrong
        // one.
        if (got != want[i]) {
            ok = false;
            faults << "row " << rows[i] << ": \"" << text << "\"\n";
        }
    }
    if (ok) return testing::AssertionSuccess();
    return faults << "figures expected: " << figures.fu << " " << figures.fo << " " << figures.r << " / "
                  << figures.panel[0] << " " << figures.panel[1] << " " << figures.panel[2] << " "
                  << figures.panel[3] << " " << figures.panel[4] << " " << figures.panel[5] << " "
                  << figures.panel[6] << "\nscreen:\n"
                  << g.dump();
}

void QuorvelTest::SetUp() {
    std::error_code ec;
    std::filesystem::copy_file(QUORVEL_BINARY, dir_ / "quorvel", ec);
    ASSERT_FALSE(ec) << "cannot copy " << QUORVEL_BINARY << ": " << ec.message();
}

void QuorvelTest::use_brief_pause() {
    std::error_code ec;
    // SetUp has already put a file of this name there, and without overwrite_existing the copy
    // would fail. Call this before the program is started.
    std::filesystem::copy_file(QUORVEL_BRIEF_PAUSE_BINARY, dir_ / "quorvel",
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << "cannot copy " << QUORVEL_BRIEF_PAUSE_BINARY << ": " << ec.message();
}

void QuorvelTest::TearDown() {
    tmux_.kill();  // before the directory goes, so nothing still runs in it
}

void QuorvelTest::start_program(const Profile& p, int cols, int rows) {
    Tmux::Options o;
    o.cwd = dir_.string();
    // The program's directory first on PATH, as an installed program's is: where the system
    // cannot name the running executable, the search alone finds it.
    const char* caller_path = std::getenv("PATH");
    o.path = dir_.string() + ":" + (caller_path ? caller_path : "/usr/bin:/bin");
    o.term = p.term;
    o.cols = cols;
    o.rows = rows;
    // Returns without waiting for any screen; callers wait for the start screen before they send
    // keys.
    ASSERT_TRUE(tmux_.start({"./quorvel"}, o)) << tmux_.last_error();
}

void QuorvelTest::start_command(const std::vector<std::string>& command, const std::filesystem::path& cwd,
                                const std::string& path, const std::vector<std::string>& env) {
    tmux_.kill();
    Tmux::Options o;
    o.cwd = cwd.string();
    o.term = xterm_256color.term;
    // Without a PATH of the test's, the current directory leads the caller's (see
    // start_program).
    const char* caller_path = std::getenv("PATH");
    o.path = !path.empty() ? path : cwd.string() + ":" + (caller_path ? caller_path : "/usr/bin:/bin");
    o.env = env;
    ASSERT_TRUE(tmux_.start(command, o)) << tmux_.last_error();
    ASSERT_NO_FATAL_FAILURE(wait_for_start_screen());
}

void QuorvelTest::wait_for_start_screen() {
    Grid g = tmux_.wait_for(start_screen_is_up);
    // The grid is tested again because the wait may end without the mark, and then the failure
    // shows the last screen.
    ASSERT_TRUE(start_screen_is_up(g)) << "no start screen:\n"
                                       << g.dump();
}

void QuorvelTest::expect_main_screen(const Figures& figures) {
    // The explicit bool is needed as AssertionResult doesn't convert implicitly. The second call
    // below supplies the message when the wait ends without a match.
    Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows_figures(g, figures)); });
    ASSERT_TRUE(shows_figures(g, figures));
}

void QuorvelTest::leave() {
    ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
    ASSERT_TRUE(tmux_.wait_for_exit()) << "the program did not end:\n"
                                       << tmux_.grid().dump();
}

void QuorvelTest::raise_fu_and_leave() {
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    ASSERT_NO_FATAL_FAILURE(expect_main_screen(default_figures));
    ASSERT_TRUE(tmux_.send_keys({"Up"})) << tmux_.last_error();
    // Seeing the raised figures proves that Up was taken before ESC is sent.
    ASSERT_NO_FATAL_FAILURE(expect_main_screen(up_once_figures));
    ASSERT_NO_FATAL_FAILURE(leave());
}

void QuorvelTest::start_shell(const Profile& p) {
    Tmux::Options o;
    o.cwd = dir_.string();
    o.term = p.term;
    // The start-up files are skipped below so that none of them replaces this PS1, and the history
    // goes to /dev/null instead of the user's file. The prompt's trailing space is not part of the
    // row text compared below.
    o.env = {std::string("PS1=") + prompt + " ", "HISTFILE=/dev/null"};
    ASSERT_TRUE(tmux_.start({"bash", "--norc", "--noprofile", "-i"}, o)) << tmux_.last_error();
    Grid g = tmux_.wait_for([](const Grid& g) { return g.text(1) == prompt; });
    ASSERT_EQ(g.text(1), prompt) << "no shell prompt:\n"
                                 << g.dump();
}

// Returns as soon as the keys are sent; the caller waits for whatever the command shows.
void QuorvelTest::type_line(const std::string& line) {
    ASSERT_TRUE(tmux_.send_text(line)) << tmux_.last_error();
    ASSERT_TRUE(tmux_.send_keys({"Enter"})) << tmux_.last_error();
}

}  // namespace e2e
