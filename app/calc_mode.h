// `quorvel --calc FU FO R [--series E12]`: the results panel and the nearest standard parts as
// plain text, for scripts. No terminal is touched and no settings file read or written.
#pragma once

#include <string>
#include <vector>

namespace app {

struct CalcOutput {
    bool to_stderr;    // an error: `text` is its one line
    std::string text;  // UTF-8, each line ending in '\n'
    int status;        // 0, or 2 for a wrong call
};

// `operands` are the values as typed; `series` the name given with --series, empty for E12.
CalcOutput calc_output(const std::vector<std::string>& operands, const std::string& series);

// The results panel's rows 18 to 23 ("Ergebnisse:" to C2) exactly as the screen shows them for
// these values, without the ESC hint, trailing blanks trimmed, in UTF-8. Drawn by the panel's
// own routine into the screen model, so the text cannot drift from the screen.
std::vector<std::string> results_panel_rows(long double fu, long double fo, long double r);

}  // namespace app
