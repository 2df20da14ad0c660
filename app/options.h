// The command line: what it asks for, and the answer to every request but the screens.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

enum class Request {
    screens,      // no option: the interactive program
    help,         // -h, --help
    version,      // -V, --version
    calc,         // -c, --calc FU FO R: the results as text, without the screens
    usage_error,  // an unknown option or an argument nobody asked for
};

// How --calc writes its designs: the rows as the screen shows them, JSON Lines, or CSV.
enum class Format {
    text,
    json,
    csv
};

struct CommandLine {
    Request request = Request::screens;
    // usage_error: what was wrong, naming the argument; the one line printed on standard error.
    std::string error;
    // The words after the options (or after "--"), in order. Only a request that takes values
    // may leave any here; the others turn them into a usage_error.
    std::vector<std::string> operands;
    // --series: the E series of the standard parts for calc, as given and known to be one;
    // empty for the default.
    std::string series;
    // --r-series: the E series of R for calc, as given and known to be E24 or E96; empty for
    // the default.
    std::string r_series;
    // --keep-r: calc keeps R as asked and chooses only the capacitors.
    bool keep_r = false;
    // --format: how calc writes each design.
    Format format = Format::text;
    // --plot: where calc draws the response of its one design, "-" for standard output (in
    // place of the text); empty for no picture.
    std::string plot;
    // --spice: calc prints a SPICE deck of the design instead of the text.
    bool spice = false;
    // --gbw: the deck's amplifiers have one pole at this gain-bandwidth product, Hz (only with
    // --spice); nullopt for ideal ones.
    std::optional<double> gbw_hz;
    // --swing: the amplifier's output swing for the largest input, volts peak.
    double swing_v = 10;
    // --c-tolerance and --r-tolerance, per cent; nullopt for the series' own.
    std::optional<double> c_tolerance_pct, r_tolerance_pct;
    // --within: how near the band asked the Monte Carlo's builds must come to count, per cent.
    double within_pct = 2;
    // --monte-carlo: the Monte Carlo for the lines of standard input too (one design always has it).
    bool monte_carlo = false;
};

// Reads argv the way getopt_long does (options may follow other words; "--" ends them). The
// first of --help and --version decides; anything after it is not looked at.
CommandLine parse_command_line(int argc, char* const argv[]);

// What the program prints and returns instead of starting the screens.
struct Answer {
    bool to_stderr;
    std::string text;
    int status;
};

inline constexpr int usage_status = 2;

// The line (without its newline) that a wrong call prints on standard error: what was wrong,
// and where to look.
std::string usage_error_line(const std::string& message);

// The answer to every request but screens; `version` is the program's version number.
Answer answer(const CommandLine& command_line, const std::string& version);

// Writes the answer to its stream; its status, or 1 when the text could not be written, which
// a line on standard error then says.
int write_answer(const Answer& answer);

// The line on standard error when standard output failed with the error number `error`.
std::string output_failure(int error);

}  // namespace app
