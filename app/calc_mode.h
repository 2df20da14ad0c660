// `quorvel --calc FU FO R [--series E12] [--spice]`: the results panel and the nearest standard
// parts as plain text, for scripts, or the design as a SPICE deck. No terminal is touched and no settings file read or written.
#pragma once

#include <string>
#include <vector>

#include "extended/extended.h"
#include "options.h"

namespace app {

// `operands` are the values as typed; `series` the name given with --series, empty for E12;
// `spice` asks for the design as a SPICE deck instead of the text. The text is UTF-8; on a
// wrong call it is one line for standard error, with usage_status.
Answer calc_output(const std::vector<std::string>& operands, const std::string& series, bool spice = false);

// The results panel's rows 18 to 23 ("Ergebnisse:" to C2) exactly as the screen shows them for
// these values, without the ESC hint, trailing blanks trimmed, in UTF-8. Drawn by the panel's
// own routine into the screen model, so the text cannot drift from the screen.
std::vector<std::string> results_panel_rows(extended::Real fu, extended::Real fo, extended::Real r);

}  // namespace app
