// `quorvel --calc FU FO R` and `quorvel --calc -`: the results panel and the nearest standard
// parts for one design or for each line of standard input, as the screen's rows, JSON Lines or
// CSV, for scripts, or the design as a SPICE deck (--spice); --plot draws one design's response
// as an SVG picture, into a file as well as the text or deck, or alone on standard output
// (--plot -). No terminal is touched and no settings file read or written.
#pragma once

#include <string>
#include <vector>

#include "app/calc/streams.h"
#include "extended/extended.h"
#include "filter/filter.h"
#include "options.h"

namespace app {

// Runs a calc request as the parser let it through (its options checked together): the designs
// go to `out` as they are computed, in input order; each wrong design or line gets one line on
// `err`. `in_fd` is read for the operand "-". Returns the exit status: 0, usage_status when a
// value or line was wrong, 1 when input or output failed.
int run_calc(const CommandLine& command_line, int in_fd, calc::Output& out, calc::Output& err);

// The same for one design, collected: the text for standard output, or the one line for
// standard error with the status (for tools that run many in one process).
Answer calc_output(const CommandLine& command_line);

// The results panel's rows 18 to 23 ("Ergebnisse:" to C2) as the screen shows them for these
// results, in UTF-8, without what is for the screen alone (the rule and the ESC hint). Taken
// from the rows the panel draws, so the text cannot drift from the screen.
std::vector<std::string> results_panel_rows(const filter::Results& results);

}  // namespace app
