#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/calc/series.h"
#include "app/calc/standard_parts.h"
#include "app/calc/value_argument.h"
#include "app/calc/key_bounds.h"
#include "app/calc/quoted.h"
#include "messages/messages.h"

namespace app {

using messages::filled;
using messages::translated;

namespace {

// The help, a section at a time (each a message of its own), with marks for what the tables
// and the keys' bounds fill in.
constexpr const char* help_sections[] = {
    "Usage: quorvel [OPTION]\n"
    "       quorvel -c FU FO R [--series SERIES] [--r-series SERIES | --keep-r]\n"
    "                          [TOLERANCES] [--format FORMAT] [--plot FILE.svg]\n"
    "       quorvel -c FU FO R --spice [--gbw HZ] [--series SERIES] ...\n"
    "       quorvel -c - [--series SERIES] [--r-series SERIES | --keep-r]\n"
    "                    [TOLERANCES] [--monte-carlo] [--format FORMAT] < DESIGNS\n"
    "       TOLERANCES: [--c-tolerance PERCENT] [--r-tolerance PERCENT]\n"
    "                   [--within PERCENT] [--swing VOLT]\n",
    "Audio band filter calculator for a bridged-T in the feedback of an amplifier:\n"
    "two equal resistors R in series, C1 across both, C2 at their junction; the T\n"
    "from the output to the inverting input, the signal into the end of C2 that the\n"
    "screen draws on ground (grounded, it would give a notch). From the lower and\n"
    "upper cut-off frequency and R the program shows at once the centre frequency,\n"
    "bandwidth, quality factor, C1 and C2.\n",
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version number and exit\n"
    "  -c, --calc FU FO R\n"
    "                 calculate without the screen: the six rows of the results as\n"
    "                 the screen shows them, the -3 dB edges and the gain, the\n"
    "                 amplifier needed, |Z| and the largest amplitude at the input,\n"
    "                 then the standard values for C1, C2 and R, chosen together,\n"
    "                 what they give and need, what the tolerances do to the band,\n"
    "                 and warnings\n"
    "  --series SERIES\n"
    "                 E series of the capacitors: {capacitor series}\n"
    "  --r-series SERIES\n"
    "                 E series of R: {resistor series}\n"
    "  --keep-r       R stays as given, only C1 and C2 are standard values\n"
    "  --swing VOLT   the amplifier's output swing (peak) for the largest input\n"
    "                 amplitude; default 10\n"
    "  --c-tolerance PERCENT, --r-tolerance PERCENT\n"
    "                 tolerance of the capacitors and of the resistors; default by\n"
    "                 series: {usual tolerances}\n"
    "  --within PERCENT\n"
    "                 how near the edges asked a build of the Monte Carlo run must\n"
    "                 come to count as good; default 2\n"
    "  --monte-carlo  the Monte Carlo run (10000 builds) for each line of - too; a\n"
    "                 single design always has it\n"
    "  --format FORMAT\n"
    "                 how the calculation writes each design: text (default), json\n"
    "                 (one JSON object per line) or csv (a header line, then one\n"
    "                 line per design); the fields and their order: man quorvel\n"
    "  --spice        with --calc: a SPICE netlist of the circuit instead of the text\n"
    "  --gbw HZ       with --spice: amplifiers with one pole at this gain-bandwidth\n"
    "                 product (open-loop gain 1e5) instead of ideal ones\n"
    "  --plot FILE    an SVG picture of one design's frequency response, with the\n"
    "                 exact parts and the standard values, to FILE; - writes it to\n"
    "                 standard output instead of the text\n"
    "  --             end of the options\n",
    "Calculating without the screen (no terminal needed, no settings file):\n"
    "  FU and FO in Hz, R in ohms: a decimal number with a point or a comma,\n"
    "  optionally with k or M and the unit after it (Hz; Ohm or Ω), such as 3,4k,\n"
    "  10kHz, 15kOhm; no exponents (1e3). Bounds as for the keys:\n"
    "  {frequency range}, {resistance range}. Each value is rounded exactly to\n"
    "  the nearest 80-bit number.\n"
    "  The standard values are one set: C1 and C2 from the series (each between a\n"
    "  tenth and ten times its exact value), R for both resistors from the series\n"
    "  of R between half and twice the R given; of all sets, the one whose worse\n"
    "  -3 dB edge lies relatively nearest that of the exact parts (on a tie: R\n"
    "  nearest the R given, then the smaller R, the larger C2, the smaller C1). The\n"
    "  centre frequency, Q and edges of the standard values are estimates: double\n"
    "  precision, four significant digits; the deviations in per cent to two\n"
    "  decimals.\n"
    "  The rows are German, as on the screen. GBW nötig (GBW needed): the smallest\n"
    "  gain-bandwidth product of an amplifier with one pole (open-loop gain 1e5) at\n"
    "  which both -3 dB edges stay within 1 % of those of the ideal one, rounded up\n"
    "  to three digits; from about Q 1000 none will do. Eingang |Z| (input |Z|):\n"
    "  R/(2Q·√(1+Q²)) at the centre of the filter; Eingang max. (largest input):\n"
    "  the output swing (--swing) divided by the gain 2Q². The tolerances of the\n"
    "  standard values, each part on its own: Ecken (corners), the lowest and\n"
    "  highest edge over the 16 corners; 5/50/95 %, the points of each edge among\n"
    "  10000 uniformly distributed builds (a random generator of its own, seeded\n"
    "  from the values: the same numbers everywhere); Ausbeute (yield), the share\n"
    "  with both edges within --within of the band asked. Warnings (a code in JSON\n"
    "  and CSV, the list: man quorvel) after their block.\n"
    "  With - instead of FU FO R: one design per line of standard input, the three\n"
    "  values separated by spaces or tabs; empty lines and lines that begin with #\n"
    "  do not count. A wrong line is reported with its number on standard error,\n"
    "  the others are calculated; the status is then 2.\n"
    "  Examples:\n"
    "    quorvel --calc 300 3.4k 10k\n"
    "    quorvel -c 10kHz 8,8kHz 15kOhm --series E24\n"
    "    quorvel -c 300 3.4k 10k --format json | jq -r .part_c1\n"
    "    quorvel -c 300 3.4k 10k --plot band.svg\n"
    "    quorvel -c - --format csv <<EOF\n"
    "    707 1414 10k\n"
    "    1414 2828 10k\n"
    "    EOF\n",
    "The circuit around the T, with an operational amplifier:\n"
    "  R from the output to the middle of the T, R from the middle to the inverting\n"
    "  input, C1 from the output to the inverting input, C2 from the middle to the\n"
    "  signal, the non-inverting input on ground. That is a band filter with the\n"
    "  -3 dB edges F·(√(1 + 1/(4Q²)) ∓ 1/(2Q)), B apart, and the gain 2·Q² at the\n"
    "  centre (inverting); at F the amplifier needs an open-loop gain far above\n"
    "  2·Q², for a very narrow band more than a real one has. Unlike the rules of\n"
    "  thumb on the start screen: the pass-band gain is 2·Q², not 1, and the input\n"
    "  impedance R/(2Q·√(1+Q²)), not R. The quality factor is Q = F / B, the centre\n"
    "  frequency over the bandwidth: (2π·F) / B would give parts for a band 2π\n"
    "  times too narrow. To simulate:\n"
    "    quorvel -c 8.8k 10k 15k --spice > bt.cir && ngspice -b bt.cir\n"
    "  prints the frequency response as a table, gnucap -b bt.cir the same.\n",
    "Keys (a terminal of at least 80x25 characters):\n"
    "  Start screen:  Space goes on, ESC leaves\n"
    "  Up/Down        lower cut-off frequency  +/- 1 Hz  (Alt: 10, Ctrl: 100)\n"
    "  Right/Left     upper cut-off frequency  +/- 1 Hz  (Alt: 10, Ctrl: 100)\n"
    "  Page Up/Down   resistor R               +/- 1 Ohm (Alt: 10, Ctrl: 1000)\n"
    "  ESC            leave and save the values\n",
    "The values are kept in the file \"quorvel.rem\" in the directory of the first\n"
    "executable \"quorvel\" in the current directory and then on the PATH (where\n"
    "there is none: beside the program file started), if the user may write there\n"
    "and no one but the user and root can change that directory; otherwise in\n"
    "$XDG_CONFIG_HOME/quorvel/quorvel.rem (without XDG_CONFIG_HOME:\n"
    "~/.config/quorvel/quorvel.rem).\n",
    "Exit status:\n"
    "  0      normal end; --help and --version also among other arguments\n"
    "  1      standard input or output is not a terminal, the terminal type (TERM)\n"
    "         is unknown or cannot position the cursor, or this help, the version\n"
    "         or the results of --calc could not be written\n"
    "  2      wrong call: an unknown option, an extra argument or a wrong value\n"
    "         for --calc (a negative one too), --series, --r-series, --format,\n"
    "         --swing, --c-tolerance, --r-tolerance, --within or --gbw, --keep-r\n"
    "         with --r-series, --gbw without --spice,\n"
    "         or a wrong line for --calc -\n"
    "  3      the values could not be saved (the line on standard error names the\n"
    "         file and the reason)\n"
    "  128+n  ended by the signal n\n",
};

// The series as the help names them: the default first and marked, the others after it in
// their order, the last joined by `last_joint`.
std::string series_choices(calc::Series first, bool for_resistors_only, const char* last_joint) {
    std::vector<std::string> names;
    for (const calc::SeriesRow& row : calc::series_rows) {
        if (for_resistors_only && !row.for_resistors) continue;
        if (row.series != first) {
            names.emplace_back(row.name);
            continue;
        }
        // Where a joint is asked for, the default leads: "E96 (default) or E24".
        const std::string marked = std::string(row.name) + messages::translated(" (default)");
        names.insert(last_joint ? names.begin() : names.end(), marked);
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : last_joint && i + 1 == names.size() ? last_joint
                                                                   : ", ") +
                names[i];
    return list;
}

// The help text with the lists that come from the tables filled in.
std::string with_lists(std::string text) {
    const std::pair<std::string_view, std::string> lists[] = {
        {"{capacitor series}", series_choices(calc::default_capacitor_series, false, nullptr)},
        {"{resistor series}", series_choices(calc::default_resistor_series, true, messages::translated(" or "))},
        {"{frequency range}", range_text(highest_frequency, " Hz")},
        {"{resistance range}", range_text(highest_resistance, " Ohm")},
        {"{usual tolerances}", calc::usual_tolerances_list()},
    };
    for (const auto& [mark, list] : lists)
        if (const std::size_t at = text.find(mark); at != text.npos) text.replace(at, mark.size(), list);
    return text;
}

const std::string& usage_text() {
    static const std::string text = [] {
        std::string sections;
        for (const char* section : help_sections)
            sections += (sections.empty() ? "" : "\n") + std::string(messages::translated(section));
        return with_lists(sections);
    }();
    return text;
}

// What --plot may write to: standard output ("-"), or a name that says it is an SVG picture,
// so that "band.png" is not silently given an SVG.
bool names_a_picture(std::string_view name) {
    if (name == "-") return true;
    constexpr std::string_view svg = ".svg";
    if (name.size() <= svg.size()) return false;
    for (std::size_t i = 0; i < svg.size(); ++i) {
        const char c = name[name.size() - svg.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != svg[i]) return false;
    }
    return true;
}

// What getopt_long returns for each option: its short form.
constexpr int help_code = 'h';
constexpr int version_code = 'V';
constexpr int calc_code = 'c';
constexpr int series_code = 256;       // long only
constexpr int spice_code = 257;        // long only
constexpr int format_code = 258;       // long only
constexpr int plot_code = 259;         // long only
constexpr int r_series_code = 260;     // long only
constexpr int keep_r_code = 261;       // long only
constexpr int gbw_code = 262;          // long only
constexpr int swing_code = 263;        // long only
constexpr int c_tolerance_code = 264;  // long only
constexpr int r_tolerance_code = 265;  // long only
constexpr int within_code = 266;       // long only
constexpr int monte_carlo_code = 267;  // long only
// '-': every other word comes back in its place (as code 1), so that the operands keep their
// order and a negative number can be told from an option; ':' makes a missing value of
// --series its own case.
constexpr const char* short_options = "-:hVc";
constexpr int operand_code = 1;

const option long_options[] = {
    {"help", no_argument, nullptr, help_code},
    {"version", no_argument, nullptr, version_code},
    {"calc", no_argument, nullptr, calc_code},
    {"series", required_argument, nullptr, series_code},
    {"spice", no_argument, nullptr, spice_code},
    {"format", required_argument, nullptr, format_code},
    {"plot", required_argument, nullptr, plot_code},
    {"r-series", required_argument, nullptr, r_series_code},
    {"keep-r", no_argument, nullptr, keep_r_code},
    {"gbw", required_argument, nullptr, gbw_code},
    {"swing", required_argument, nullptr, swing_code},
    {"c-tolerance", required_argument, nullptr, c_tolerance_code},
    {"r-tolerance", required_argument, nullptr, r_tolerance_code},
    {"within", required_argument, nullptr, within_code},
    {"monte-carlo", no_argument, nullptr, monte_carlo_code},
    {nullptr, 0, nullptr, 0},
};

const char* long_name_of(int code) {
    for (const option* o = long_options; o->name; ++o)
        if (o->val == code) return o->name;
    return nullptr;
}

bool takes_no_value(int code) {
    for (const option* o = long_options; o->name; ++o)
        if (o->val == code) return o->has_arg == no_argument;
    return false;
}

// A word such as -300 or -,5k: a value typed with a minus sign, never an option (no option
// begins with a digit).
bool negative_number(const char* word) {
    if (word[0] != '-') return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(word[1]) || ((word[1] == '.' || word[1] == ',') && digit(word[2]));
}

// The number of an option: a decimal as the values are typed, with the unit given (V, %) or
// without, and above `low` (or from it, where `low_included`) and below `high`; nullopt when it
// is not one.
std::optional<double> option_number(std::string_view text, std::string_view unit, double low, bool low_included,
                                    double high) {
    if (text.size() >= unit.size() && text.substr(text.size() - unit.size()) == unit)
        text.remove_suffix(unit.size());
    std::string error;
    // A plain number reads as a frequency without its unit; the prefixes k and M apply.
    const std::optional<extended::Real> v = calc::parse_value(text, calc::Quantity::frequency, error);
    if (!v || v->negative()) return std::nullopt;
    const double x = v->to_double();
    if (!(low_included ? x >= low : x > low) || !(x < high)) return std::nullopt;
    return x;
}

CommandLine usage_error(CommandLine c, const std::string& message) {
    c.request = Request::usage_error;
    c.error = usage_error_line(message);
    return c;
}

// The argument getopt_long just refused. It has stepped past a long option already, and past
// a short one when that ended its word ("-x"), but not within a word ("-xh").
CommandLine refused(const CommandLine& c, char* const argv[]) {
    if (optopt == 0) {
        // An unknown (or ambiguous) long option; its value, if any, is no part of its name.
        std::string word = argv[optind - 1];
        return usage_error(c, filled(translated("unknown option %s"), {quoted(word.substr(0, word.find('=')))}));
    }
    if (const char* name = long_name_of(optopt); name && std::strncmp(argv[optind - 1], "--", 2) == 0)
        return usage_error(c, filled(translated("the option \"--%s\" takes no value"), {name}));
    return usage_error(c, filled(translated("unknown option %s"), {quoted(std::string("-") + static_cast<char>(optopt))}));
}

}  // namespace

// What --calc was given, taken together: three values or "-", and only the options that go
// with them.
CommandLine checked_calc(CommandLine c) {
    const bool from_input = c.operands.size() == 1 && c.operands[0] == "-";
    if (c.operands.size() != 3 && !from_input)
        return usage_error(c, translated("--calc needs exactly three values: FU FO R, or -"));
    if (c.spice && from_input)
        return usage_error(c, translated("--spice writes one design, not the lines of standard input"));
    if (!c.plot.empty() && from_input)
        return usage_error(c, translated("--plot draws one design, not the lines of standard input"));
    if (c.plot == "-" && (c.spice || c.format != Format::text))
        return usage_error(c, translated("--plot - writes the picture to standard output, without --format and --spice"));
    if (c.spice && c.format != Format::text) return usage_error(c, translated("--spice writes neither JSON nor CSV"));
    return c;
}

CommandLine parse_command_line(int argc, char* const argv[]) {
    CommandLine c;
    // The calc-only options given, by name, for the message when there is no --calc.
    const char* calc_option = nullptr;
    // getopt_long keeps its state in globals: start afresh (0, not 1, also resets a scan
    // left inside a word) and let nothing print on its own. The start is made on a list of no
    // words, so that the first real word, too, can be looked at before getopt_long takes it.
    optind = 0;
    opterr = 0;
    static char program_name[] = "quorvel";
    char* const no_words[] = {program_name, nullptr};
    getopt_long(1, no_words, short_options, long_options, nullptr);
    for (;;) {
        // getopt_long may stand within a word here ("-cV" after the c), but never within a
        // negative number: its first character after the minus is no option.
        if (optind < argc && negative_number(argv[optind])) {
            c.operands.emplace_back(argv[optind++]);
            continue;
        }
        // Nor is a lone "-" (standard input) taken for the end of the options, as musl's
        // getopt_long takes it.
        if (optind < argc && std::strcmp(argv[optind], "-") == 0) {
            c.operands.emplace_back(argv[optind++]);
            continue;
        }
        int code = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (code == -1) break;
        switch (code) {
            case operand_code:
                c.operands.emplace_back(optarg);
                break;
            case help_code:
                c.request = Request::help;
                return c;
            case version_code:
                c.request = Request::version;
                return c;
            case calc_code:
                c.request = Request::calc;
                break;
            case series_code:
                // Each value is checked as it comes, so that no later one can hide a wrong one.
                if (!calc::series_named(optarg))
                    return usage_error(c, filled(translated("--series %s: allowed are %s"), {quoted(optarg), calc::series_list()}));
                c.series = optarg;
                calc_option = "--series";
                break;
            case r_series_code: {
                const std::optional<calc::Series> s = calc::series_named(optarg);
                if (!s || !calc::series_row(*s).for_resistors)
                    return usage_error(c, filled(translated("--r-series %s: allowed are %s"),
                                                 {quoted(optarg), calc::series_list(true)}));
                c.r_series = optarg;
                calc_option = "--r-series";
                break;
            }
            case keep_r_code:
                c.keep_r = true;
                calc_option = "--keep-r";
                break;
            case gbw_code:
                c.gbw_hz = option_number(optarg, "Hz", 0, false, 1e15);
                if (!c.gbw_hz)
                    return usage_error(c, filled(translated("--gbw %s: a gain-bandwidth product in Hz, such as 10M"), {quoted(optarg)}));
                calc_option = "--gbw";
                break;
            case swing_code: {
                const std::optional<double> v = option_number(optarg, "V", 0, false, 1e6);
                if (!v) return usage_error(c, filled(translated("--swing %s: a voltage in volts above 0, such as 10"), {quoted(optarg)}));
                c.swing_v = *v;
                calc_option = "--swing";
                break;
            }
            case c_tolerance_code:
            case r_tolerance_code: {
                const std::optional<double> v = option_number(optarg, "%", 0, true, 100);
                const bool capacitors = code == c_tolerance_code;
                if (!v)
                    return usage_error(c, filled(translated("%s %s: per cent from 0 to below 100, such as 5"),
                                                 {capacitors ? "--c-tolerance" : "--r-tolerance", quoted(optarg)}));
                (capacitors ? c.c_tolerance_pct : c.r_tolerance_pct) = *v;
                calc_option = capacitors ? "--c-tolerance" : "--r-tolerance";
                break;
            }
            case within_code: {
                const std::optional<double> v = option_number(optarg, "%", 0, false, 100);
                if (!v) return usage_error(c, filled(translated("--within %s: per cent above 0 and below 100, such as 2"), {quoted(optarg)}));
                c.within_pct = *v;
                calc_option = "--within";
                break;
            }
            case monte_carlo_code:
                c.monte_carlo = true;
                calc_option = "--monte-carlo";
                break;
            case spice_code:
                c.spice = true;
                calc_option = "--spice";
                break;
            case format_code: {
                const std::string f = optarg;
                if (f == "text") {
                    c.format = Format::text;
                } else if (f == "json") {
                    c.format = Format::json;
                } else if (f == "csv") {
                    c.format = Format::csv;
                } else {
                    return usage_error(c, filled(translated("--format %s: allowed are text, json, csv"), {quoted(f)}));
                }
                calc_option = "--format";
                break;
            }
            case plot_code:
                if (*optarg == '\0') return usage_error(c, translated("--plot needs a file name or -"));
                if (!names_a_picture(optarg))
                    return usage_error(c, filled(translated("--plot %s: draws SVG, the name must end in .svg (a PNG from it with "
                                                            "rsvg-convert PICTURE.svg -o PICTURE.png)"),
                                                 {quoted(optarg)}));
                c.plot = optarg;
                calc_option = "--plot";
                break;
            case ':':
                // BSD's getopt_long (mingw's, macOS') reports a value given to an option that
                // takes none as this too, glibc's as a refusal.
                if (takes_no_value(optopt) && std::strchr(argv[optind - 1], '=')) return refused(c, argv);
                return usage_error(c, filled(translated("the option %s needs a value"), {quoted(argv[optind - 1])}));
            default:
                return refused(c, argv);
        }
    }
    for (int i = optind; i < argc; ++i) c.operands.emplace_back(argv[i]);
    if (c.keep_r && !c.r_series.empty())
        return usage_error(c, translated("--keep-r keeps R, --r-series chooses it: only one of the two"));
    if (c.gbw_hz && !c.spice) return usage_error(c, translated("--gbw goes only with --spice"));
    if (c.request == Request::screens && calc_option)
        return usage_error(c, filled(translated("the option \"%s\" goes only with --calc"), {calc_option}));
    if (c.request == Request::screens && !c.operands.empty())
        return usage_error(c, filled(translated("extra argument %s"), {quoted(c.operands.front())}));
    if (c.request == Request::calc) return checked_calc(c);
    return c;
}

Answer answer(const CommandLine& command_line, const std::string& version) {
    switch (command_line.request) {
        case Request::help:
            return {false, usage_text(), 0};
        case Request::version:
            return {false, "quorvel " + version + "\n", 0};
        case Request::usage_error:
            return {true, command_line.error + "\n", usage_status};
        case Request::calc:  // main runs these (calc_mode.h)
        case Request::screens:
            break;
    }
    return {true, "", 0};
}

int write_answer(const Answer& a) {
    std::FILE* stream = a.to_stderr ? stderr : stdout;
    errno = 0;
    bool written = std::fputs(a.text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
    if (written || a.to_stderr) return a.status;
    std::fputs(output_failure(errno).c_str(), stderr);
    return 1;
}

std::string usage_error_line(const std::string& message) {
    return filled(translated("quorvel: %s (see quorvel --help)"), {message});
}

std::string output_failure(int error) {
    return filled(translated("quorvel: standard output: %s\n"),
                  {error ? messages::system_reason(error) : translated("write error")});
}

}  // namespace app
