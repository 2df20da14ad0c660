// quorvel --calc: the six rows of the results panel exactly as the screen shows them for the
// same values, then the standard parts; a wrong call gets one line and status 2. No terminal
// needed, no settings file read or written.
#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "support/bytes.h"
#include "app/calc/value_argument.h"
#include "quorvel_e2e.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Bound by reference, so it names the shared profile without copying it. Only the screen
// comparison uses it; the --calc runs get no terminal.
const Profile& terminal = xterm_256color;
// This text can stand on one of the six panel rows. The screen comparison cuts it off, since
// --calc doesn't print it.
constexpr const char* esc_hint = "Mit (ESC) Programm beenden!";

using support::lines_of;

// The 10 bytes of a value in the settings file, lowest first, from the value as typed.
std::string extended_bytes(const char* text, calc::Quantity q) {
    std::string error;
    std::optional<extended::Real> v = calc::parse_value(text, q, error);
    EXPECT_TRUE(v.has_value()) << text << ": " << error;
    // A function that returns a value can't use ASSERT_TRUE, so the failure is recorded above and
    // ten zero bytes keep the record at its fixed length.
    if (!v) return std::string(10, '\0');
    const std::array<unsigned char, 10> b = v->bytes();
    // Built from the iterator range, not from a C string, so zero bytes inside the value are kept.
    return std::string(b.begin(), b.end());
}

class Calc : public QuorvelTest {
protected:
    // Runs the program once and returns its output, error text and status. The arguments follow
    // the program's path in the order given, so a test can also place options between or after the
    // values.
    ProcessResult calc(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {(dir_ / "quorvel").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions o;
        o.cwd = dir_.string();
        // No terminal: standard input is /dev/null, the output a pipe, and no TERM at all.
        o.env = environment_without({"HOME", "XDG_CONFIG_HOME", "TERM"});
        // The caller's HOME was left out above, so this is the only one. Anything the program put
        // under HOME would land in the test's own directory, where expect_no_settings_file looks.
        o.env.push_back("HOME=" + dir_.string());
        return run_process(argv, o);
    }

    // Nothing of the settings: no file beside the program, none under HOME's .config.
    void expect_no_settings_file() {
        // Only for tests that don't create quorvel.rem themselves. The ones that do compare its
        // bytes instead.
        EXPECT_FALSE(fs::exists(dir_ / "quorvel.rem"));
        EXPECT_FALSE(fs::exists(dir_ / ".config"));
    }
};

// The three values stay text, so that the same spelling, such as 8,8k or 15kOhm, goes both to the
// command line and through parse_value into the settings file.
struct Values {
    const char* fu;
    const char* fo;
    const char* r;
};

// GoogleTest finds this by its name and parameter type, and shows the typed values in place of the
// struct's raw bytes.
void PrintTo(const Values& v, std::ostream* os) { *os << v.fu << " " << v.fo << " " << v.r; }

class CalcAgainstScreen : public Calc, public testing::WithParamInterface<Values> {};

TEST_P(CalcAgainstScreen, SixRowsAsTheScreenShowsThem) {
    const Values& v = GetParam();
    ProcessResult r = calc({"--calc", v.fu, v.fo, v.r});
    ASSERT_TRUE(r.exited() && r.exit_code() == 0) << r.status << " " << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_GE(out.size(), 12u) << r.out;
    // Below the panel's rows what the parts do and ask of the amplifier and the source, then
    // the warnings, if any, and a blank line.
    EXPECT_EQ(out[6].rfind("           -3 dB: ", 0), 0u) << out[6];
    EXPECT_EQ(out[7].rfind("     Verst\u00E4rkung: ", 0), 0u) << out[7];
    EXPECT_EQ(out[8].rfind("       GBW n\u00F6tig: ", 0), 0u) << out[8];
    EXPECT_EQ(out[9].rfind("     Eingang |Z|: ", 0), 0u) << out[9];
    EXPECT_EQ(out[10].rfind("    Eingang max.: ", 0), 0u) << out[10];
    std::size_t blank = 11;
    while (blank < out.size() && out[blank].rfind("         Warnung: ", 0) == 0) ++blank;
    ASSERT_LT(blank, out.size());
    EXPECT_EQ(out[blank], "");

    // The same values in the settings file, then the interactive program's main screen.
    std::string file = extended_bytes(v.fu, calc::Quantity::frequency) +
                       extended_bytes(v.fo, calc::Quantity::frequency) +
                       extended_bytes(v.r, calc::Quantity::resistance);
    support::write_file(dir_ / "quorvel.rem", file);
    ASSERT_EQ(calc({"--calc", v.fu, v.fo, v.r}).out, r.out);
    EXPECT_EQ(support::read_file(dir_ / "quorvel.rem"), file) << "--calc touched the settings file";

    ASSERT_NO_FATAL_FAILURE(start_program(terminal));
    ASSERT_NO_FATAL_FAILURE(wait_for_start_screen());
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    Grid g = tmux_.wait_for([](const Grid& g) { return g.text(23).find("C2:") != std::string::npos; });
    for (int row = 18; row <= 23; ++row) {
        std::string shown = g.text(row);
        if (auto hint = shown.find(esc_hint); hint != std::string::npos) {
            shown.erase(hint);
            shown.erase(shown.find_last_not_of(' ') + 1);
        }
        EXPECT_EQ(out[static_cast<std::size_t>(row - 18)], shown) << "row " << row << "\n"
                                                                  << g.dump();
    }
}

// The results panel's own cases, two of them typed with prefix, comma and unit.
INSTANTIATE_TEST_SUITE_P(
    PanelCases, CalcAgainstScreen,
    testing::Values(Values{"10000", "8800", "15000"}, Values{"10kHz", "8,8k", "15kOhm"},
                    Values{"1000", "2000", "1500"}, Values{"2000", "1000", "1.5k\u03A9"},
                    Values{"10", "11", "15000"}, Values{"500000", "500000", "1000000"},
                    Values{"10", "30", "10"}, Values{"10", "10", "10"},
                    Values{"1000", "1000.5", "1500"}, Values{"10", "1010.9", "1500"}));

TEST_F(Calc, TheDefaultsInFull) {
    // The standard parts of this case are worked out by hand in the standard parts' test; the
    // amplifier's figures are checked in ngspice and the tolerances' against a Monte Carlo of
    // another generator, in their own tests.
    ProcessResult r = calc({"-c", "10000", "8800", "15000"});
    EXPECT_EQ(r.exit_code(), 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "      Ergebnisse:\n"
              "  Frequenz-Mitte: 9.381Khz\n"
              "      Bandbreite: 1.200Khz\n"
              "            G\u00FCte: 7.817\n"
              "              C1: 0.072nf  oder 72.343pf\n"
              "              C2: 17.684nf  oder 17683.883pf\n"
              "           -3 dB: 8.800 kHz bis 10.00 kHz\n"
              "     Verst\u00E4rkung: 122.2 (41.74 dB)\n"
              "       GBW n\u00F6tig: 7.630 MHz\n"
              "     Eingang |Z|: 121.7 \u03A9\n"
              "    Eingang max.: 81.82 mV (Ausgang 10 V)\n"
              "\n"
              "   Normwerte E12:\n"
              "              C1: 47 pF             -35.03 %\n"
              "              C2: 12 nF             -32.14 %\n"
              "               R: 22.6 k\u03A9 (E96)     +50.67 %\n"
              "  Frequenz-Mitte: 9.377 kHz          -0.04 %\n"
              "            G\u00FCte: 7.989              +2.20 %\n"
              "           -3 dB: 8.809 kHz bis 9.982 kHz\n"
              "     Verst\u00E4rkung: 127.7 (42.12 dB)\n"
              "       GBW n\u00F6tig: 7.780 MHz\n"
              "     Eingang |Z|: 175.7 \u03A9\n"
              "    Eingang max.: 78.33 mV (Ausgang 10 V)\n"
              "      Toleranzen: C \u00B110 %, R \u00B11 %, jedes Teil f\u00FCr sich\n"
              "    Ecken, unten: 7.929 kHz bis 9.886 kHz\n"
              "     Ecken, oben: 8.985 kHz bis 11.20 kHz\n"
              "5/50/95 %, unten: 8.251 kHz / 8.814 kHz / 9.465 kHz\n"
              " 5/50/95 %, oben: 9.353 kHz / 9.991 kHz / 10.73 kHz\n"
              "        Ausbeute: 31.10 % mit beiden Grenzen auf \u00B12 % am Band\n");
    expect_no_settings_file();
}

// The figures of the panel's own cases, which CalcAgainstScreen shows the screen gives too.
TEST_F(Calc, TheQualityFactorIsTheCentreOverTheBandwidth) {
    struct Case {
        std::vector<std::string> args;
        const char *q, *c1, *c2;
    } cases[] = {
        {{"10000", "8800", "15000"}, "7.817", "0.072nf  oder 72.343pf", "17.684nf  oder 17683.883pf"},
        {{"1000", "2000", "1500"}, "1.414", "26.526nf  oder 26525.824pf", "212.207nf  oder 212206.591pf"},
        {{"500000", "500000", "1000000"}, "500000.000", "0.000nf  oder 0.000pf", "318.310nf  oder 318309.886pf"},
        {{"10", "30", "10"}, "0.866", "530516.477nf  oder 530516476.973pf", "1591549.431nf  oder 1591549430.919pf"},
        {{"10", "10", "10"}, "10.000", "79577.472nf  oder 79577471.546pf", "31830988.618nf  oder 31830988618.387pf"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-c"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::vector<std::string> out = lines_of(calc(args).out);
        ASSERT_GE(out.size(), 6u) << c.args[0];
        EXPECT_EQ(out[3], std::string("            G\u00FCte: ") + c.q) << c.args[0];
        EXPECT_EQ(out[4], std::string("              C1: ") + c.c1) << c.args[0];
        EXPECT_EQ(out[5], std::string("              C2: ") + c.c2) << c.args[0];
    }
}

TEST_F(Calc, ASettingsFileBesideTheProgramIsNeitherReadNorWritten) {
    // Taken before the file exists, as the yardstick for the run beside it.
    const std::string without = calc({"-c", "10000", "8800", "15000"}).out;
    // 10, 10 and 10: a panel far from that of the values asked for.
    const std::string ten("\0\0\0\0\0\0\0\xA0\x02\x40", 10);
    // The explicit length in the line above matters: the literal begins with zero bytes and would
    // otherwise give an empty string.
    const std::string file = ten + ten + ten;
    support::write_file(dir_ / "quorvel.rem", file);
    EXPECT_EQ(calc({"-c", "10000", "8800", "15000"}).out, without);
    EXPECT_EQ(support::read_file(dir_ / "quorvel.rem"), file);
    // expect_no_settings_file would fail here, because this test wrote quorvel.rem itself.
    EXPECT_FALSE(fs::exists(dir_ / ".config"));
}

TEST_F(Calc, EverySeriesAndWhereTheOptionsStand) {
    // The capacitors' series in the heading, R's beside its value, or R as asked.
    const std::tuple<std::vector<std::string>, const char*, const char*> cases[] = {
        {{"--calc", "10k", "8.8k", "15k"}, "   Normwerte E12:", "22.6 k\u03A9 (E96)"},
        {{"--calc", "10k", "8.8k", "15k", "--series", "E6"}, "    Normwerte E6:", " k\u03A9 (E96)"},
        {{"--series", "E24", "--calc", "10k", "8.8k", "15k"}, "   Normwerte E24:", " k\u03A9 (E96)"},
        {{"--calc", "10k", "--series=E48", "8.8k", "15k"}, "   Normwerte E48:", " k\u03A9 (E96)"},
        {{"-c", "10k", "8.8k", "15k", "--series", "e96"}, "   Normwerte E96:", " k\u03A9 (E96)"},
        {{"10k", "8.8k", "15k", "-c"}, "   Normwerte E12:", "22.6 k\u03A9 (E96)"},
        {{"-c", "10k", "8.8k", "15k", "--r-series", "E24"}, "   Normwerte E12:", " k\u03A9 (E24)"},
        {{"--keep-r", "-c", "10k", "8.8k", "15k"}, "   Normwerte E12:", "15.00 k\u03A9     "},
    };
    for (const auto& [args, heading, r_value] : cases) {
        ProcessResult r = calc(args);
        EXPECT_EQ(r.exit_code(), 0) << args[0] << " " << r.err;
        std::vector<std::string> out = lines_of(r.out);
        ASSERT_EQ(out.size(), 29u) << r.out;
        EXPECT_EQ(out[0], "      Ergebnisse:");
        EXPECT_EQ(out[12], heading);
        EXPECT_EQ(out[15].rfind("               R: ", 0), 0u) << out[15];
        EXPECT_NE(out[15].find(r_value), std::string::npos) << out[15];
    }
    expect_no_settings_file();
}

// The "warnings" array of a JSON line, as written.
std::string warnings_of(const std::string& json) {
    const std::size_t at = json.find("\"warnings\":[");
    if (at == std::string::npos) return "(none)";
    return json.substr(at + 11, json.find(']', at) - at - 10);
}

TEST_F(Calc, EachWarningForTheDesignThatEarnsIt) {
    // One design for each warning (a design that earns one often earns others), and one with
    // none; the set's own warnings follow its parts.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"10000", "8800", "15000"}, "[]"},
        {{"49.5k", "50.5k", "1M"},  // C1 = 0.033 pF
         "[\"c1_below_10pf\",\"gbw_above_100mhz\",\"part_c1_below_10pf\",\"part_gbw_above_100mhz\"]"},
        {{"10", "500000", "10"},  // C1 = 796 µF, Q 0.004
         "[\"c1_above_10uf\",\"centre_gain_below_1\",\"part_c1_above_10uf\"]"},
        {{"100k", "200k", "1M"},  // C2 = 3.2 pF
         "[\"c1_below_10pf\",\"c2_below_10pf\",\"part_c1_below_10pf\",\"part_c2_below_10pf\"]"},
        {{"1000", "1000.5", "1500"},  // B forced to 1 Hz: Q 1000, C2 = 212 µF
         "[\"c2_above_10uf\",\"bandwidth_forced_1hz\",\"gbw_unreachable\",\"part_c2_above_10uf\",\"part_gbw_above_100mhz\"]"},
        {{"300", "3400", "10000"}, "[\"centre_gain_below_1\"]"},
        {{"49900", "50100", "500"}, "[\"gbw_above_100mhz\",\"part_gbw_above_100mhz\"]"},
        {{"9997", "10003", "10000"},  // Q 1667: the flat gain of 1e5 alone moves the edges
         "[\"c1_below_10pf\",\"gbw_unreachable\",\"part_c1_below_10pf\",\"part_gbw_unreachable\"]"},
    };
    for (const auto& [values, codes] : cases) {
        std::vector<std::string> args = {"-c"};
        args.insert(args.end(), values.begin(), values.end());
        const std::string text = calc(args).out;
        args.insert(args.end(), {"--format", "json"});
        const std::string json = calc(args).out;
        EXPECT_EQ(warnings_of(json), codes) << values[0];
        // The text has a line for each.
        std::size_t lines = 0;
        for (const std::string& line : lines_of(text)) lines += line.rfind("         Warnung: ", 0) == 0;
        const std::string list = codes;
        const std::size_t count = list == "[]" ? 0 : static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
        EXPECT_EQ(lines, count) << text;
    }
}

TEST_F(Calc, TheOptionsOfTheAmplifierAndTheTolerances) {
    // The figures each option moves, in JSON; the rest stays.
    const auto json = [this](std::vector<std::string> extra) {
        std::vector<std::string> args = {"-c", "10000", "8800", "15000", "--format", "json"};
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessResult r = calc(args);
        EXPECT_EQ(r.exit_code(), 0) << r.err;
        return r.out;
    };
    const std::string plain = json({});
    for (const char* field : {"\"swing_v\":10,", "\"c_tolerance_pct\":10,", "\"r_tolerance_pct\":1,",
                              "\"within_pct\":2,", "\"gbw_needed_hz\":7630000,"})
        EXPECT_NE(plain.find(field), std::string::npos) << field << "\n"
                                                        << plain;
    // Half the output swing, half the input; 12 V by the unit too.
    EXPECT_NE(json({"--swing", "5"}).find("\"max_input_v\":0.04090909090909091,"), std::string::npos);
    EXPECT_NE(json({"--swing", "12V"}).find("\"swing_v\":12,"), std::string::npos);
    // No tolerance: every build is the set itself, all of them within the band.
    const std::string exact = json({"--c-tolerance", "0", "--r-tolerance", "0%"});
    EXPECT_NE(exact.find("\"tol_edge_lower_min_hz\":8808.668763114565,\"tol_edge_lower_max_hz\":8808.668763114565,"),
              std::string::npos)
        << exact;
    EXPECT_NE(exact.find("\"tol_yield_pct\":100,"), std::string::npos) << exact;
    // A wider allowance lets more builds through.
    EXPECT_NE(json({"--within", "50"}).find("\"tol_yield_pct\":100,"), std::string::npos);
    // R's series sets R's tolerance, and --keep-r takes 1 %.
    EXPECT_NE(json({"--r-series", "E24"}).find("\"r_tolerance_pct\":5,"), std::string::npos);
    EXPECT_NE(json({"--keep-r"}).find("\"r_tolerance_pct\":1,"), std::string::npos);
    // --gbw puts the single-pole amplifier into the deck.
    ProcessResult deck = calc({"-c", "10000", "8800", "15000", "--spice", "--gbw", "10MHz"});
    EXPECT_EQ(deck.exit_code(), 0) << deck.err;
    EXPECT_NE(deck.out.find("E1 open 0 0 n 100000\n"), std::string::npos) << deck.out;
}

TEST_F(Calc, WrongCallsGetOneLineAndStatusTwo) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--calc"}, "quorvel: --calc needs exactly three values: FU FO R, or - (see quorvel --help)"},
        {{"-c", "10k", "8.8k"}, "quorvel: --calc needs exactly three values: FU FO R, or - (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "1"}, "quorvel: --calc needs exactly three values: FU FO R, or - (see quorvel --help)"},
        {{"-c", "1e3", "8.8k", "15k"}, "quorvel: FU \"1e3\": no exponents, please write such as 1000 or 1k"},
        {{"-c", "", "8.8k", "15k"}, "quorvel: FU \"\": no value"},
        {{"-c", "10k", "abc", "15k"}, "quorvel: FO \"abc\": not a number"},
        {{"-c", "10k", "8.8k", "15kHz"}, "quorvel: R \"15kHz\": kHz is not a resistance (allowed: Ohm, kOhm, MOhm, \u03A9, k\u03A9, M\u03A9)"},
        {{"-c", "9.999", "8.8k", "15k"}, "quorvel: FU \"9.999\": must lie between 10 and 500000 Hz"},
        {{"-c", "10k", "500000.001", "15k"}, "quorvel: FO \"500000.001\": must lie between 10 and 500000 Hz"},
        {{"-c", "10k", "8.8k", "1000001"}, "quorvel: R \"1000001\": must lie between 10 and 1000000 Ohm"},
        {{"-c", "10k", "8.8k", "9,99"}, "quorvel: R \"9,99\": must lie between 10 and 1000000 Ohm"},
        {{"-c", "-300", "3.4k", "10k"}, "quorvel: FU \"-300\": negative values are not allowed (10 to 500000 Hz)"},
        {{"-c", "10k", "\033]0;x\a", "15k"}, "quorvel: FO \"\\033]0;x\\a\": not a number"},
        // the first wrong value is the one named
        {{"-c", "abc", "1e3", "0"}, "quorvel: FU \"abc\": not a number"},
        {{"-c", "10k", "8.8k", "15k", "--series", "E3"}, "quorvel: --series \"E3\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--r-series", "E12"}, "quorvel: --r-series \"E12\": allowed are E24, E96 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--gbw", "10M"}, "quorvel: --gbw goes only with --spice (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--spice", "--gbw", "0"}, "quorvel: --gbw \"0\": a gain-bandwidth product in Hz, such as 10M (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--swing", "-1"}, "quorvel: --swing \"-1\": a voltage in volts above 0, such as 10 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--c-tolerance", "100"}, "quorvel: --c-tolerance \"100\": per cent from 0 to below 100, such as 5 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--r-tolerance", "x"}, "quorvel: --r-tolerance \"x\": per cent from 0 to below 100, such as 5 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--within", "0"}, "quorvel: --within \"0\": per cent above 0 and below 100, such as 2 (see quorvel --help)"},
        {{"-c", "10k", "8.8k", "15k", "--keep-r", "--r-series", "E24"}, "quorvel: --keep-r keeps R, --r-series chooses it: only one of the two (see quorvel --help)"},
    };
    for (const auto& [args, message] : cases) {
        ProcessResult r = calc(args);
        std::string what = args.size() > 1 ? args[1] : args[0];
        EXPECT_TRUE(r.exited()) << what;
        EXPECT_EQ(r.exit_code(), 2) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, std::string(message) + "\n") << what;
    }
    expect_no_settings_file();
}

}  // namespace
}  // namespace e2e
