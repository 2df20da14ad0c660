#include "support/bytes.h"
#include "app/calc/spice_deck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using support::lines_of;

// C1 = 72.0484124454 pF and C2 = 17.6838825658 nF with R 15 kΩ (the defaults' parts with the
// centre at 9400 Hz); the set of E12 capacitors and E96 R is 47 pF, 12 nF and 22.6 kΩ.
calc::SpiceDesign defaults() {
    calc::SpiceDesign d;
    d.fu_hz = 10000;
    d.fo_hz = 8800;
    d.r_ohms = 15000;
    d.c1_farads = 7.20484124454212e-11;
    d.c2_farads = 1.76838825657706e-08;
    calc::ExactDesign exact;
    exact.c1_farads = d.c1_farads;
    exact.c2_farads = d.c2_farads;
    exact.f_hz = 9400;
    exact.q = 9400 / 1200.0;
    exact.r = extended::Real::from_double(15000);
    d.standard = calc::standard_parts(exact, {calc::Series::E12, calc::Series::E96});
    return d;
}

}  // namespace

TEST(SpiceDeck, TheCircuitTwiceAroundTheAmplifier) {
    const std::vector<std::string> lines = lines_of(calc::spice_deck(defaults()));
    ASSERT_GE(lines.size(), 3u);
    // A title first, which SPICE never reads as a part, and .end last.
    EXPECT_EQ(lines.front(), "Quorvel bridged-T band filter, 8800 Hz to 10000 Hz, R 15000 Ohm");
    EXPECT_EQ(lines.back(), ".end");
    std::vector<std::string> elements;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] == '*') continue;
        elements.push_back(lines[i]);
        // Plain ASCII: other SPICE programs choke on anything else.
        for (unsigned char c : lines[i]) EXPECT_LT(c, 0x80) << lines[i];
    }
    const std::vector<std::string> want = {
        "VIN in 0 DC 0 AC 1",
        "R1 out j 15000",
        "R2 j n 15000",
        "C1 out n 7.20484124454e-11",
        "C2 j in 1.76838825658e-08",
        "E1 out 0 0 n 1000000",
        "R3 out_norm j_norm 22600",
        "R4 j_norm n_norm 22600",
        "C3 out_norm n_norm 47e-12",
        "C4 j_norm in 12e-9",
        "E2 out_norm 0 0 n_norm 1000000",
        // A table of both outputs in dB, in batch mode, on one page.
        ".options nopage",
        ".print ac vdb(out) vdb(out_norm)",
        // Whole decades around a decade below 8808.7 Hz (the standard set's lower edge) and a
        // decade above 10019 Hz (the exact parts' upper one), 100 points across the width of
        // the narrower band, Q 7.989: 100·7.989·ln 10.
        ".ac dec 1840 100 1e+06",
    };
    EXPECT_EQ(elements, want);
    // The values asked for are named in a comment.
    bool asked = false;
    for (const std::string& l : lines) asked |= l == "* asked: FU 10000 Hz, FO 8800 Hz, R 15000 Ohm";
    EXPECT_TRUE(asked);
}

TEST(SpiceDeck, PointsFollowTheNarrowerBandWithinLimits) {
    // Q 0.5 takes the least, 200 a decade; a very narrow band no more than 100000.
    struct Case {
        double q;
        const char* points;
    } cases[] = {{0.5, "200"}, {50, "11513"}, {100000, "100000"}};
    for (const Case& c : cases) {
        calc::SpiceDesign d;
        d.fu_hz = d.fo_hz = 1000;
        d.r_ohms = 1000;
        const double cap = 1 / (2 * calc::calc_pi * 1000 * 1000);
        d.c1_farads = cap / (2 * c.q);
        d.c2_farads = 2 * cap * c.q;
        d.standard.set.c1 = {10, -9};
        d.standard.set.c2 = {10, -9};  // Q 0.5
        d.standard.set.r_ohms = 1000;
        d.standard.f = 1 / (2 * calc::calc_pi * 1000 * 10e-9);
        d.standard.q = 0.5;
        const std::string deck = calc::spice_deck(d);
        EXPECT_NE(deck.find("\n.ac dec " + std::string(c.points) + " "), std::string::npos) << c.q << "\n"
                                                                                            << deck;
    }
}

TEST(SpiceDeck, TheSweepSpansWholeDecadesBeyondBothBands) {
    // Both filters alike, at F with Q; the -3 dB edges F·(√(1 + 1/(4Q²)) ∓ 1/(2Q)).
    struct Case {
        double f, q;
        const char* sweep;
    } cases[] = {
        {1000, 0.5, " 10 100000"},    // edges 414.2 and 2414 Hz
        {10, 1, " 0.1 1000"},         // 6.180 and 16.18 Hz: below 1 Hz
        {100000, 10, " 1000 1e+07"},  // 95.12 and 105.1 kHz
        {10000, 1e6, " 100 1e+06"},   // 9999.995 and 10000.005 Hz: just past 1000 and 1e5
    };
    for (const Case& c : cases) {
        calc::SpiceDesign d;
        d.fu_hz = d.fo_hz = c.f;
        d.r_ohms = 1000;
        const double cap = 1 / (2 * calc::calc_pi * c.f * 1000);
        d.c1_farads = cap / (2 * c.q);
        d.c2_farads = 2 * cap * c.q;
        d.standard.f = c.f;
        d.standard.q = c.q;
        const std::string deck = calc::spice_deck(d);
        const std::size_t ac = deck.find("\n.ac dec ");
        ASSERT_NE(ac, std::string::npos) << deck;
        const std::size_t end = deck.find('\n', ac + 1);
        const std::string line = deck.substr(ac + 1, end - ac - 1);
        EXPECT_EQ(line.substr(line.find(' ', 8)), c.sweep) << c.f << " " << c.q << "\n"
                                                           << deck;
    }
}

TEST(SpiceDeck, AGbwPutsASinglePoleAmplifierInBothCopies) {
    calc::SpiceDesign d = defaults();
    d.gbw_hz = 7.63e6;
    std::vector<std::string> amplifiers;
    bool described = false;
    for (const std::string& l : lines_of(calc::spice_deck(d))) {
        if (!l.empty() && (l[0] == 'E' || l.rfind("R5", 0) == 0 || l.rfind("R6", 0) == 0 || l.rfind("C5", 0) == 0 || l.rfind("C6", 0) == 0))
            amplifiers.push_back(l);
        described |= l == "* amplifiers: single pole, open-loop gain 100000, gain-bandwidth 7630000 Hz (pole at 76.3 Hz)";
    }
    EXPECT_TRUE(described);
    // Gain 1e5 into a lag of 1 kΩ and 1 / (2π·76.3 Hz·1 kΩ) = 2.08591 µF, then a buffer.
    const std::vector<std::string> want = {
        "E1 open 0 0 n 100000",
        "R5 open lag 1000",
        "C5 lag 0 2.08591013227e-06",
        "E5 out 0 lag 0 1",
        "E2 open_norm 0 0 n_norm 100000",
        "R6 open_norm lag_norm 1000",
        "C6 lag_norm 0 2.08591013227e-06",
        "E6 out_norm 0 lag_norm 0 1",
    };
    EXPECT_EQ(amplifiers, want);
}
