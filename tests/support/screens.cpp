/*
 * Builds the expected screens as lists of rows, each with its background, coloured pieces and the
 * colour of the blanks after them. The two full screens take rows 1 to 3 from the title bar and
 * append rows 4 to 25; the closing ones start from blank black rows and put text into a few.
 * Pictures are returned by value, so a caller may change one freely.
 */
#include "screens.h"

namespace support {

// The panel follows from the fields: the bandwidth is 10.000 - 8.800 = 1.200, the centre is the
// root of 10.000 * 8.800, 9.381, and the Güte is their quotient, 7.817. Changing a field therefore
// means new panel figures.
const Figures default_figures = {
    "10.000", "8.800", "15.000", {"9.381", "1.200", "7.817", "0.072", "72.343", "17.684", "17683.883"}};
// One hertz more widens the bandwidth to 1.201 and lowers the Güte to 7.811; C1 still prints as
// 0.072 nF and shows its change only in pF.
const Figures up_once_figures = {
    "10.001", "8.800", "15.000", {"9.381", "1.201", "7.811", "0.072", "72.396", "17.669", "17669.158"}};

ScreenPicture title_bar() {
    // One blank and 78 stars fill 79 columns; the 80th is a blank in the rest colour.
    const std::string stars = " " + std::string(78, '*');
    return {
        {1, 11, {{stars, 15}}, 15},
        {2, 11, {{" *                           NF-Bandfilter-Berechnung                         *", 15}}, 15},
        {3, 11, {{stars, 15}}, 15},
    };
}

// Rows without pieces are listed all the same, because the screen model's colours are compared
// only on listed rows. Row 7's single blank counts too: its first cell is expected in colour 0,
// where the empty row 11 expects 10.
ScreenPicture start_screen() {
    ScreenPicture s = title_bar();
    const ScreenPicture body = {
        {4, 7, {{" ACHTUNG:", 10}}, 10},
        {5, 7, {{" Es wurde eine Optimierungs-Eingabe verwendet. Dabei braucht man nicht alles", 0}}, 10},
        {6, 7, {{" erneut eingeben.", 0}}, 10},
        {7, 7, {{" ", 0}}, 10},
        {8, 7, {{" Einen Kondensator von 22.4321 pF kann man zwar nicht exakt realisieren!", 0}}, 10},
        {9, 7, {{" Es läßt sich aber leicht der Einfluß der Bauelemente-Toleranzen auf die", 0}}, 10},
        {10, 7, {{" Eckfrequenzen nachvollziehen!", 0}}, 10},
        {11, 7, {}, 10},
        {12, 7, {{" Die untere und obere Grenzfrequenz ist die 3dB-Grenze. Dies heißt, daß", 0}}, 10},
        {13, 7, {{" das 0,707 fache bei diesen Frequenz-Eckpunkten vorhanden ist.", 0}}, 10},
        {14, 7, {{" Bei der Mittenfrequenz wäre die Durchlaßverstärkung gleich 1 !", 0}}, 10},
        {15, 7, {{" Die tatsächlich Dämpfung des Filters wird hier nicht ermittelt.", 0}}, 10},
        {16, 7, {}, 10},
        {17, 7, {{" Und noch ein Tipp: Es macht sich gut den Widerstand R niederohmig zu halten.", 0}}, 10},
        {18, 7, {{" (So bei ca. 1-2Kohm)", 0}}, 10},
        {19, 7, {{" Achtung: Damit liegt auch die Ein- und Ausgangs-Impedanz bei ca. 1-2 Kohm!", 0}}, 10},
        {20, 7, {}, 10},
        {21, 7, {{" Beim Verlassen des Programms werden die Werte zwischen gespeichert.", 0}}, 10},
        {22, 7, {}, 10},
        {23, 7, {{"               (ESC)", 4}, {"-Programm verlassen.", 0}}, 10},
        {24, 7, {{" (Leertaste / Space)", 4}, {"-Weiter im Programm", 0}}, 10},
        {25, 7, {}, 10},
    };
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

ScreenPicture main_screen(const Figures& figures) {
    // As std::string, since a literal plus a const char* would not compile in the rows below.
    const std::string fu = figures.fu, fo = figures.fo, r = figures.r;
    std::vector<std::string> z(figures.panel.begin(), figures.panel.end());
    ScreenPicture s = title_bar();
    const ScreenPicture body = {
        {4, 7, {{"                                   ", 0}, {"In Verbindung mit ALT / Strg Tasten", 4}}, 0},
        {5, 7, {{"              ││ C1                ", 0}, {"in 10-/100-ten Schritten.", 4}}, 0},
        {6, 7, {{"     ┌────────┤├─────────┐", 0}}, 0},
        {7, 7, {{"     │        ││         │         Untere Grenzfrequenz: " + fu + "Khz", 0}}, 0},
        {8, 7, {{"     │  ┌────┐   ┌────┐  │         Mit ↑ und ↓ verändern!", 0}}, 0},
        {9, 7, {{"   ──┴──┤ R  ├─┬─┤ R  ├──┴──", 0}}, 0},
        {10, 7, {{"        └────┘ │ └────┘            Obere  Grenzfrequenz: " + fo + "Khz", 0}}, 0},
        {11, 7, {{"             ──┴──                 Mit → und ← verändern!", 0}}, 0},
        {12, 7, {{"             ──┬──", 0}}, 0},
        {13, 7, {{"               │   C2                      Widerstand R: " + r + "Kohm", 0}}, 0},
        {14, 7, {{"           ────┴────               Mit Bild↑ und Bild↓ verändern!", 0}}, 0},
        {15, 7, {{"                                   Kommt dem Ein- und Ausgangswiderstand nahe.", 0}}, 0},
        {16, 7, {}, 0},
        {17, 7, {{std::string(79, '='), 0}}, 0},
        {18, 7, {{"      Ergebnisse:", 2}}, 0},
        {19, 7, {{"  Frequenz-Mitte: " + z.at(0) + "Khz                 Mit ", 0}, {"(ESC)", 4}, {" Programm beenden!", 0}}, 0},
        {20, 7, {{"      Bandbreite: " + z.at(1) + "Khz", 0}}, 0},
        {21, 7, {{"            Güte: " + z.at(2), 0}}, 0},
        {22, 7, {{"              C1: " + z.at(3) + "nf  oder " + z.at(4) + "pf", 0}}, 0},
        {23, 7, {{"              C2: " + z.at(5) + "nf  oder " + z.at(6) + "pf", 0}}, 0},
        {24, 7, {}, 0},
        {25, 7, {}, 0},
    };
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

namespace {

// Rows `from` to `to` blank, light grey on black.
ScreenPicture blank_rows(int from, int to) {
    ScreenPicture s;
    for (int row = from; row <= to; ++row) s.push_back({row, 0, {}, 7});
    return s;
}

}  // namespace

ScreenPicture save_failed_screen() {
    ScreenPicture s = blank_rows(1, 25);
    // Index 7 is row 8, as the blank rows start at 1; background 0 and rest colour 7 stay.
    s[7].pieces = {{" Datei \"quorvel.rem\" läßt sich nicht speichern!", 7}};
    return s;
}

ScreenPicture sign_off(int first_row) {
    ScreenPicture s = blank_rows(first_row, first_row + 2);
    s[0].pieces = {{"            NF-Bandfilter-Berechnung beendet.", 7}};
    s[1].pieces = {{"            Auf Wiedersehen!", 7}};
    return s;
}

ScreenPicture sign_off_screen() {
    ScreenPicture s = blank_rows(1, 8);
    // Gives rows 9 to 11, so the picture lists rows 1 to 11; the rows below must be blank, in
    // whatever colours.
    const ScreenPicture lines = sign_off(9);
    s.insert(s.end(), lines.begin(), lines.end());
    return s;
}

// A row is replaced whole, background and rest colour included, and one the picture lacks goes to
// the end, as rows are found by number and not by position. If `over` lists a row twice, the later
// one wins.
ScreenPicture overlaid(ScreenPicture picture, const ScreenPicture& over) {
    for (const RowPicture& row : over) {
        bool replaced = false;
        for (RowPicture& mine : picture)
            if (mine.row == row.row) {
                mine = row;
                replaced = true;
            }
        if (!replaced) picture.push_back(row);
    }
    return picture;
}

// Leading blanks stay, and a listed row of nothing but blanks gives the same empty string as an
// unlisted one.
std::string text(const ScreenPicture& picture, int row) {
    std::string t;
    for (const RowPicture& r : picture)
        if (r.row == row)
            for (const Piece& piece : r.pieces) t += piece.text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

}  // namespace support
