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

namespace app {
namespace {

// The help, in two pieces around the bounds of the values, which come from the keys' own.
constexpr const char* usage_before_bounds =
    "Aufruf: quorvel [OPTION]\n"
    "        quorvel -c FU FO R [--series REIHE] [--r-series REIHE | --keep-r]\n"
    "                           [TOLERANZEN] [--format FORMAT] [--plot DATEI.svg]\n"
    "        quorvel -c FU FO R --spice [--gbw HZ] [--series REIHE] ...\n"
    "        quorvel -c - [--series REIHE] [--r-series REIHE | --keep-r] [TOLERANZEN]\n"
    "                     [--monte-carlo] [--format FORMAT] < ENTWÜRFE\n"
    "        TOLERANZEN: [--c-tolerance PROZENT] [--r-tolerance PROZENT]\n"
    "                    [--within PROZENT] [--swing VOLT]\n"
    "\n"
    "NF-Bandfilter-Berechnung für ein überbrücktes T-Glied in der Gegenkopplung\n"
    "eines Verstärkers: zwei gleiche Widerstände R in Reihe, C1 über beiden, C2 an\n"
    "ihrem Verbindungspunkt; das T vom Ausgang zum invertierenden Eingang, das Signal\n"
    "an dem Ende von C2, das das Bild an Masse zeichnet (an Masse gäbe es eine\n"
    "Kerbe). Aus unterer und oberer Grenzfrequenz und R zeigt das Programm sofort\n"
    "Mittenfrequenz, Bandbreite, Güte, C1 und C2.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help     diese Hilfe ausgeben und beenden\n"
    "  -V, --version  die Versionsnummer ausgeben und beenden\n"
    "  -c, --calc FU FO R\n"
    "                 ohne Bildschirm rechnen: die sechs Zeilen der Ergebnisse, wie\n"
    "                 das Bild sie zeigt, -3-dB-Grenzen und Verstärkung, der nötige\n"
    "                 Verstärker, |Z| und größte Amplitude am Eingang, dann die\n"
    "                 Normwerte für C1, C2 und R, zusammen gewählt, was sie ergeben\n"
    "                 und brauchen, was die Toleranzen mit dem Band machen, und\n"
    "                 Warnungen\n"
    "  --series REIHE Normreihe der Kondensatoren: {capacitor series}\n"
    "  --r-series REIHE\n"
    "                 Normreihe von R: {resistor series}\n"
    "  --keep-r       R bleibt wie angegeben, nur C1 und C2 sind Normwerte\n"
    "  --swing VOLT   Ausgangshub des Verstärkers (Scheitelwert) für die größte\n"
    "                 Eingangsamplitude; Vorgabe 10\n"
    "  --c-tolerance PROZENT, --r-tolerance PROZENT\n"
    "                 Toleranz der Kondensatoren und der Widerstände; Vorgabe nach\n"
    "                 Reihe: {usual tolerances}\n"
    "  --within PROZENT\n"
    "                 so nah an den verlangten Grenzen zählt ein Aufbau der Monte-\n"
    "                 Carlo-Rechnung als gut; Vorgabe 2\n"
    "  --monte-carlo  die Monte-Carlo-Rechnung (10000 Aufbauten) auch für jede Zeile\n"
    "                 von -; ein Entwurf allein hat sie immer\n"
    "  --format FORMAT\n"
    "                 so schreibt die Rechnung jeden Entwurf: text (Vorgabe), json\n"
    "                 (ein JSON-Objekt je Zeile) oder csv (Kopfzeile, dann eine\n"
    "                 Zeile je Entwurf); Felder und Reihenfolge: man quorvel\n"
    "  --spice        mit --calc: statt des Textes ein SPICE-Netz der Schaltung\n"
    "  --gbw HZ       mit --spice: Verstärker mit einem Pol bei diesem Verstärkungs-\n"
    "                 Bandbreite-Produkt (Leerlaufverstärkung 1e5) statt idealer\n"
    "  --plot DATEI   ein SVG-Bild des Frequenzgangs eines Entwurfs, der exakten\n"
    "                 Teile und der Normwerte, nach DATEI; - schreibt es statt des\n"
    "                 Textes auf die Standardausgabe\n"
    "  --             beendet die Optionen\n"
    "\n"
    "Rechnen ohne Bildschirm (kein Terminal nötig, keine Einstellungsdatei):\n"
    "  FU und FO in Hz, R in Ohm: eine Dezimalzahl mit Punkt oder Komma, wahlweise\n"
    "  mit k oder M davor und der Einheit dahinter (Hz; Ohm oder Ω), etwa 3,4k,\n"
    "  10kHz, 15kOhm; keine Exponenten (1e3). Grenzen wie bei den Tasten:\n  ";
constexpr const char* usage_after_bounds =
    ". Jeder Wert wird exakt auf die\n"
    "  nächste 80-Bit-Zahl gerundet.\n"
    "  Die Normwerte sind ein Satz: C1 und C2 aus der Reihe (je zwischen einem\n"
    "  Zehntel und dem Zehnfachen des exakten Werts), R für beide Widerstände aus\n"
    "  der Reihe von R zwischen der Hälfte und dem Doppelten des angegebenen; von\n"
    "  allen Sätzen der, dessen schlechtere -3-dB-Grenze relativ am nächsten an der\n"
    "  der exakten Teile liegt (bei Gleichstand: R am nächsten am angegebenen, dann\n"
    "  das kleinere R, das größere C2, das kleinere C1). Mittenfrequenz, Güte und\n"
    "  Grenzen der Normwerte sind Schätzungen: doppelte Genauigkeit, vier gültige\n"
    "  Ziffern; die Abweichungen in Prozent auf zwei Nachkommastellen.\n"
    "  GBW nötig: das kleinste Verstärkungs-Bandbreite-Produkt eines Verstärkers mit\n"
    "  einem Pol (Leerlaufverstärkung 1e5), bei dem beide -3-dB-Grenzen auf 1 % bei\n"
    "  denen des idealen bleiben, auf drei Ziffern aufgerundet; ab etwa Güte 1000\n"
    "  reicht keiner. Eingang |Z|: R/(2Q·√(1+Q²)) in der Mitte des Filters; Eingang\n"
    "  max.: der Ausgangshub (--swing) durch die Verstärkung 2Q². Toleranzen der\n"
    "  Normwerte, jedes Teil für sich: Ecken, die tiefste und höchste Grenze über die\n"
    "  16 Ecken; 5/50/95 %, die Punkte jeder Grenze unter 10000 gleichverteilten\n"
    "  Aufbauten (eigener Zufallsgenerator, aus den Werten gesät: überall dieselben\n"
    "  Zahlen); Ausbeute, der Anteil mit beiden Grenzen auf --within am verlangten\n"
    "  Band. Warnungen (Code in JSON und CSV, Liste: man quorvel) nach ihrem Block.\n"
    "  Mit - statt FU FO R: ein Entwurf je Zeile der Standardeingabe, die drei Werte\n"
    "  durch Leerzeichen oder Tabulator getrennt; leere Zeilen und Zeilen mit # am\n"
    "  Anfang zählen nicht. Eine falsche Zeile meldet sich mit ihrer Nummer auf der\n"
    "  Standardfehlerausgabe, die anderen werden berechnet; der Status ist dann 2.\n"
    "  Beispiele:\n"
    "    quorvel --calc 300 3.4k 10k\n"
    "    quorvel -c 10kHz 8,8kHz 15kOhm --series E24\n"
    "    quorvel -c 300 3.4k 10k --format json | jq -r .part_c1\n"
    "    quorvel -c 300 3.4k 10k --plot band.svg\n"
    "    quorvel -c - --format csv <<EOF\n"
    "    707 1414 10k\n"
    "    1414 2828 10k\n"
    "    EOF\n"
    "\n"
    "Die Schaltung um das T, mit einem Operationsverstärker:\n"
    "  R vom Ausgang zum Mittelpunkt des T, R vom Mittelpunkt zum invertierenden\n"
    "  Eingang, C1 vom Ausgang zum invertierenden Eingang, C2 vom Mittelpunkt zum\n"
    "  Signal, der nichtinvertierende Eingang an Masse. Das ist ein Bandfilter mit\n"
    "  den -3-dB-Grenzen F·(√(1 + 1/(4Q²)) ∓ 1/(2Q)), B auseinander, und der\n"
    "  Verstärkung 2·Q² in der Mitte (invertierend); der Verstärker braucht bei F\n"
    "  eine Leerlaufverstärkung weit über 2·Q², für ein sehr schmales Band mehr, als\n"
    "  ein wirklicher hat. Anders als die Faustregeln des Startbilds: die\n"
    "  Durchlaßverstärkung ist 2·Q², nicht 1, die Eingangsimpedanz R/(2Q·√(1+Q²)),\n"
    "  nicht R. Die Güte ist Q = F / B, Mittenfrequenz durch Bandbreite:\n"
    "  (2π·F) / B ergäbe Teile für ein 2π-mal zu schmales Band. Simulieren:\n"
    "    quorvel -c 8.8k 10k 15k --spice > bt.cir && ngspice -b bt.cir\n"
    "  druckt den Frequenzgang als Tabelle, gnucap -b bt.cir dieselbe.\n"
    "\n"
    "Tasten (Terminal mit mindestens 80x25 Zeichen):\n"
    "  Startbild:     Leertaste weiter, ESC beenden\n"
    "  Hoch/Runter    untere Grenzfrequenz  +/- 1 Hz  (Alt: 10, Strg: 100)\n"
    "  Rechts/Links   obere Grenzfrequenz   +/- 1 Hz  (Alt: 10, Strg: 100)\n"
    "  Bild hoch/ab   Widerstand R          +/- 1 Ohm (Alt: 10, Strg: 1000)\n"
    "  ESC            beenden und die Werte speichern\n"
    "\n"
    "Die Werte liegen in der Datei \"quorvel.rem\" im Verzeichnis des ersten\n"
    "ausführbaren \"quorvel\" im aktuellen Verzeichnis und dann auf dem PATH\n"
    "(findet sich keins: neben der gestarteten Programmdatei), wenn der Benutzer\n"
    "dort schreiben darf und niemand außer ihm und root das Verzeichnis ändern\n"
    "kann; sonst in $XDG_CONFIG_HOME/quorvel/quorvel.rem (ohne XDG_CONFIG_HOME:\n"
    "~/.config/quorvel/quorvel.rem).\n"
    "\n"
    "Exit-Status:\n"
    "  0      normales Ende; --help und --version auch neben weiteren Argumenten\n"
    "  1      Standardein- oder -ausgabe ist kein Terminal, der Terminaltyp (TERM)\n"
    "         ist unbekannt oder kann den Cursor nicht setzen, oder diese Hilfe,\n"
    "         die Version bzw. die Ergebnisse von --calc ließen sich nicht ausgeben\n"
    "  2      falscher Aufruf: unbekannte Option, überzähliges Argument oder ein\n"
    "         falscher Wert für --calc (auch ein negativer), --series, --r-series,\n"
    "         --format, --swing, --c-tolerance, --r-tolerance, --within oder --gbw,\n"
    "         --keep-r mit --r-series, --gbw ohne --spice,\n"
    "         oder eine falsche Zeile für --calc -\n"
    "  3      die Werte ließen sich nicht speichern (die Zeile auf der\n"
    "         Standardfehlerausgabe nennt Datei und Grund)\n"
    "  128+n  durch das Signal n beendet\n";

// The series as the help names them: the default first and marked, the others after it in
// their order, the last joined by `last_joint`.
std::string series_choices(calc::Series first, bool for_resistors_only, const char* last_joint) {
    std::vector<std::string> names;
    for (const calc::SeriesRow& row : calc::series_rows) {
        if (for_resistors_only && !row.for_resistors) continue;
        std::string name(row.name);
        if (row.series == first) name += " (Vorgabe)";
        names.push_back(name);
    }
    if (!last_joint) {
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        return list;
    }
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n.find(' ') != n.npos; });
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? last_joint
                                                     : ", ") +
                names[i];
    return list;
}

// The help text with the lists that come from the tables filled in.
std::string with_lists(std::string text) {
    const std::pair<std::string_view, std::string> lists[] = {
        {"{capacitor series}", series_choices(calc::default_capacitor_series, false, nullptr)},
        {"{resistor series}", series_choices(calc::default_resistor_series, true, " oder ")},
        {"{usual tolerances}", calc::usual_tolerances_list()},
    };
    for (const auto& [mark, list] : lists)
        if (const std::size_t at = text.find(mark); at != text.npos) text.replace(at, mark.size(), list);
    return text;
}

const std::string& usage_text() {
    static const std::string text =
        with_lists(std::string(usage_before_bounds) + range_text(highest_frequency, " Hz") + ", " +
                   range_text(highest_resistance, " Ohm") + usage_after_bounds);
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
        return usage_error(c, "unbekannte Option " + quoted(word.substr(0, word.find('='))));
    }
    if (const char* name = long_name_of(optopt); name && std::strncmp(argv[optind - 1], "--", 2) == 0)
        return usage_error(c, "die Option \"--" + std::string(name) + "\" nimmt keinen Wert an");
    return usage_error(c, "unbekannte Option " + quoted(std::string("-") + static_cast<char>(optopt)));
}

}  // namespace

// What --calc was given, taken together: three values or "-", and only the options that go
// with them.
CommandLine checked_calc(CommandLine c) {
    const bool from_input = c.operands.size() == 1 && c.operands[0] == "-";
    if (c.operands.size() != 3 && !from_input)
        return usage_error(c, "--calc braucht genau drei Werte: FU FO R, oder -");
    if (c.spice && from_input)
        return usage_error(c, "--spice schreibt einen Entwurf, nicht die Zeilen der Standardeingabe");
    if (!c.plot.empty() && from_input)
        return usage_error(c, "--plot zeichnet einen Entwurf, nicht die Zeilen der Standardeingabe");
    if (c.plot == "-" && (c.spice || c.format != Format::text))
        return usage_error(c, "--plot - schreibt das Bild auf die Standardausgabe, ohne --format und --spice");
    if (c.spice && c.format != Format::text) return usage_error(c, "--spice schreibt kein JSON und kein CSV");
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
                    return usage_error(c, "--series " + quoted(optarg) + ": erlaubt sind " + calc::series_list());
                c.series = optarg;
                calc_option = "--series";
                break;
            case r_series_code: {
                const std::optional<calc::Series> s = calc::series_named(optarg);
                if (!s || !calc::series_row(*s).for_resistors)
                    return usage_error(c, "--r-series " + quoted(optarg) + ": erlaubt sind " + calc::series_list(true));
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
                    return usage_error(c, "--gbw " + quoted(optarg) + ": ein Verstärkungs-Bandbreite-Produkt in Hz, etwa 10M");
                calc_option = "--gbw";
                break;
            case swing_code: {
                const std::optional<double> v = option_number(optarg, "V", 0, false, 1e6);
                if (!v) return usage_error(c, "--swing " + quoted(optarg) + ": eine Spannung in Volt über 0, etwa 10");
                c.swing_v = *v;
                calc_option = "--swing";
                break;
            }
            case c_tolerance_code:
            case r_tolerance_code: {
                const std::optional<double> v = option_number(optarg, "%", 0, true, 100);
                const bool capacitors = code == c_tolerance_code;
                if (!v)
                    return usage_error(c, std::string(capacitors ? "--c-tolerance " : "--r-tolerance ") + quoted(optarg) +
                                              ": Prozent von 0 bis unter 100, etwa 5");
                (capacitors ? c.c_tolerance_pct : c.r_tolerance_pct) = *v;
                calc_option = capacitors ? "--c-tolerance" : "--r-tolerance";
                break;
            }
            case within_code: {
                const std::optional<double> v = option_number(optarg, "%", 0, false, 100);
                if (!v) return usage_error(c, "--within " + quoted(optarg) + ": Prozent über 0 bis unter 100, etwa 2");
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
                    return usage_error(c, "--format " + quoted(f) + ": erlaubt sind text, json, csv");
                }
                calc_option = "--format";
                break;
            }
            case plot_code:
                if (*optarg == '\0') return usage_error(c, "--plot braucht einen Dateinamen oder -");
                if (!names_a_picture(optarg))
                    return usage_error(c, "--plot " + quoted(optarg) +
                                              ": zeichnet SVG, der Name muss auf .svg enden (PNG daraus mit "
                                              "rsvg-convert BILD.svg -o BILD.png)");
                c.plot = optarg;
                calc_option = "--plot";
                break;
            case ':':
                return usage_error(c, "die Option " + quoted(argv[optind - 1]) + " braucht einen Wert");
            default:
                return refused(c, argv);
        }
    }
    for (int i = optind; i < argc; ++i) c.operands.emplace_back(argv[i]);
    if (c.keep_r && !c.r_series.empty())
        return usage_error(c, "--keep-r behält R, --r-series wählt es: nur eine der beiden");
    if (c.gbw_hz && !c.spice) return usage_error(c, "--gbw gilt nur mit --spice");
    if (c.request == Request::screens && calc_option)
        return usage_error(c, std::string("die Option \"") + calc_option + "\" gilt nur mit --calc");
    if (c.request == Request::screens && !c.operands.empty())
        return usage_error(c, "überzähliges Argument " + quoted(c.operands.front()));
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
    return "quorvel: " + message + " (siehe quorvel --help)";
}

std::string output_failure(int error) {
    return std::string("quorvel: Standardausgabe: ") + (error ? std::strerror(error) : "Schreibfehler") + "\n";
}

}  // namespace app
