// The screen under locales whose character set lacks some of its glyphs: under the C locale
// ASCII that means the same and the terminal's own line drawing (or - | + where it has none);
// under Latin-1 the umlauts themselves.
#include <sys/resource.h>

#include <ostream>
#include <string>

#include "quorvel_e2e.h"

namespace e2e {
namespace {

using support::PtyOptions;
using support::PtyProgram;

const char* const box_glyphs[] = {"─", "│", "┌", "┐", "└", "┘", "├", "┤", "┬", "┴", "┼"};

bool is_box(const std::string& ch) {
    for (const char* b : box_glyphs)
        if (ch == b) return true;
    return false;
}

// Line drawing as a terminal without any shows it.
std::string with_ascii_lines(const std::string& utf8) {
    std::string out;
    for (const std::string& ch : support::utf8_chars(utf8))
        out += ch == "─"    ? "-"
               : ch == "│"  ? "|"
               : is_box(ch) ? "+"
                            : ch;
    return out;
}

void set_row_text(ScreenPicture& picture, int row, const std::string& text) {
    for (support::RowPicture& r : picture)
        if (r.row == row) {
            ASSERT_EQ(r.pieces.size(), 1u) << "row " << row;
            r.pieces[0].text = text;
        }
}

// The screens on a terminal with ASCII and line drawing alone, written out for every row whose
// text is more than that; `lines`: the terminal's line drawing, else - | +.
ScreenPicture ascii_start_screen() {
    ScreenPicture s = start_screen();
    set_row_text(s, 9, " Es laesst sich aber leicht der Einfluss der Bauelemente-Toleranzen auf die");
    set_row_text(s, 12, " Die untere und obere Grenzfrequenz ist die 3dB-Grenze. Dies heisst, dass");
    set_row_text(s, 14, " Bei der Mittenfrequenz waere die Durchlassverstaerkung gleich 1 !");
    set_row_text(s, 15, " Die tatsaechlich Daempfung des Filters wird hier nicht ermittelt.");
    return s;
}

ScreenPicture ascii_main_screen(bool lines) {
    ScreenPicture s = main_screen(default_figures);
    set_row_text(s, 8, "     │  ┌────┐   ┌────┐  │         Mit ^ und v veraendern!");
    set_row_text(s, 11, "             ──┴──                 Mit > und < veraendern!");
    set_row_text(s, 14, "           ────┴────               Mit Bild^ und Bildv veraendern!");
    // The label keeps its colon in the column of the others.
    set_row_text(s, 21, "           Guete: " + std::string(default_figures.panel[2]));
    if (!lines)
        for (support::RowPicture& r : s)
            for (support::Piece& piece : r.pieces) piece.text = with_ascii_lines(piece.text);
    return s;
}

// Nothing left in a picture but ASCII and, with `lines`, line drawing: no row was forgotten.
testing::AssertionResult ascii_only(const ScreenPicture& picture, bool lines) {
    for (int row = 1; row <= 25; ++row)
        for (const std::string& ch : support::utf8_chars(support::text(picture, row)))
            if (!(ch.size() == 1 && ch[0] >= 0x20 && ch[0] < 0x7F) && !(lines && is_box(ch)))
                return testing::AssertionFailure() << "row " << row << " still holds " << ch;
    return testing::AssertionSuccess();
}

struct AsciiCase {
    Profile profile;
    bool lines;      // the terminal has line drawing
    bool own_entry;  // the terminal's entry is compiled for the test
};

void PrintTo(const AsciiCase& c, std::ostream* os) { PrintTo(c.profile, os); }

std::string ascii_case_name(const testing::TestParamInfo<AsciiCase>& info) { return test_name_of(info.param.profile); }

class AsciiLocale : public QuorvelTest, public testing::WithParamInterface<AsciiCase> {};

TEST_P(AsciiLocale, ShowsStandInsThatMeanTheSameAndEveryLineAsALine) {
    const AsciiCase& c = GetParam();
    Tmux::Options o;
    o.cwd = dir_.string();
    o.term = c.profile.term;
    o.lang = "";  // no LANG at all, and LC_ALL=C over anything else
    o.env = {"LC_ALL=C"};
    support::TempDir terminfo{"quorvel-terminfo"};
    if (c.own_entry) {
        // xterm-256color without its line drawing: nothing else changes.
        support::write_file(terminfo / "entry.src",
                            std::string(c.profile.term) +
                                "|xterm-256color without line drawing,\n"
                                "\tacsc@, smacs@, rmacs@, enacs@, use=xterm-256color,\n");
        ProcessResult tic = run_process({"tic", "-o", terminfo.path().string(), (terminfo / "entry.src").string()}, {});
        ASSERT_EQ(tic.exit_code(), 0) << tic.err;
        o.env.push_back("TERMINFO=" + terminfo.path().string());
    }
    ASSERT_TRUE(tmux_.start({"./quorvel"}, o)) << tmux_.last_error();

    const ScreenPicture start = ascii_start_screen();
    ASSERT_TRUE(ascii_only(start, false));
    Grid g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, c.profile, start)); });
    ASSERT_TRUE(shows(g, c.profile, start));

    const ScreenPicture main = ascii_main_screen(c.lines);
    ASSERT_TRUE(ascii_only(main, c.lines));
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    g = tmux_.wait_for([&](const Grid& g) { return bool(shows(g, c.profile, main)); });
    EXPECT_TRUE(shows(g, c.profile, main));
}

INSTANTIATE_TEST_SUITE_P(Terminals, AsciiLocale,
                         testing::Values(AsciiCase{xterm_256color, true, false},
                                         // its line drawing lists arrows too, which must not be used
                                         AsciiCase{tmux_256color, true, false},
                                         AsciiCase{{"quorvel-no-lines", true}, false, true}),
                         ascii_case_name);

// ISO 8859-1 has the umlauts and ß but neither line drawing nor arrows. tmux takes a pane's
// output as UTF-8, so the program runs on a pty of its own and its bytes are read.
TEST_F(QuorvelTest, ALatin1LocaleShowsTheUmlautsItHas) {
    support::TempDir locales{"quorvel-locale"};
    ProcessResult made = run_process(
        {"localedef", "-i", "de_DE", "-f", "ISO-8859-1", (locales / "de_DE.ISO-8859-1").string()}, {});
    ASSERT_EQ(made.exit_code(), 0) << "localedef (package locales): " << made.err;

    PtyOptions o;
    o.env = {"LANG=de_DE.ISO-8859-1", "LOCPATH=" + locales.path().string()};
    // Too small for the settings file: the save fails and its message shows.
    o.limits = {{RLIMIT_FSIZE, 100}};
    ASSERT_NO_FATAL_FAILURE(use_brief_pause());
    PtyProgram p((dir_ / "quorvel").string(), dir_.string(), o);
    ASSERT_TRUE(p.wait_for("Einflu\xDF der Bauelemente")) << p.take_output();
    EXPECT_TRUE(p.wait_for("Durchla\xDFverst\xE4rkung"));
    p.send(" ");
    ASSERT_TRUE(p.wait_for("Mit ^ und v ver\xE4ndern!")) << p.take_output();
    EXPECT_TRUE(p.wait_for("G\xFCte: " + std::string(default_figures.panel[2])));
    p.send("\x1b");
    EXPECT_TRUE(p.wait_for("\" l\xE4\xDFt sich nicht speichern!", 8000));
    ASSERT_TRUE(p.wait_exit(10000));
    const std::string out = p.take_output();
    // The lines as the terminal's line drawing (xterm's G0 switched to it: ┌────┐ is lqqqqk),
    // no UTF-8 anywhere.
    EXPECT_NE(out.find("\x1b(0"), std::string::npos);
    EXPECT_NE(out.find("lqqqqk"), std::string::npos);
    EXPECT_EQ(out.find("\xC3"), std::string::npos) << "UTF-8 umlauts";
    EXPECT_EQ(out.find("\xE2"), std::string::npos) << "UTF-8 line drawing or arrows";
}

}  // namespace
}  // namespace e2e
