// A picture of what a design does: the magnitude response in dB over a logarithmic frequency
// axis that follows the band (see span_of in the source), of the filter the exact parts make
// and of the one the standard parts make, with the cut-offs asked for, the -3 dB level and the
// -3 dB edges each of the two filters has, and behind the standard curve the band where 5 % to
// 95 % of the builds of the standard parts within their tolerances lie; below it, on the same
// frequency axis, the phase of both filters. A self-contained SVG 1.1 file: no script, no
// external font or file.
#pragma once

#include <cstdint>
#include <string>

#include "amplifier.h"
#include "band_response.h"
#include "tolerance.h"

namespace calc {

struct ResponsePlot {
    double fu_hz = 0, fo_hz = 0;  // the cut-offs asked for, in either order
    BandFilter exact, standard;   // what the two sets of parts make
    // The parts themselves, for the phase (ideal amplifier) and the builds of the standard ones.
    FilterParts exact_parts, standard_parts;
    Tolerances tolerances;    // of the standard parts, per cent
    std::uint64_t seed = 0;   // of the builds: design_seed, so they are those of the figures
    std::string title;        // UTF-8, e.g. the three values
    std::string exact_label;  // the legend's text for each curve, with its part values
    std::string standard_label;
};

// The SVG text, UTF-8.
std::string response_svg(const ResponsePlot& plot);

}  // namespace calc
