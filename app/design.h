// One design of `--calc`: the values as asked, the options it is worked out with, and the
// calculation with its standard set, shared by the text, the records, the deck and the picture.
#pragma once

#include <string_view>

#include "app/calc/band_response.h"
#include "app/calc/standard_parts.h"
#include "app/calc/tolerance.h"
#include "filter/filter.h"
#include "quorvel.h"

namespace app {

// The calculation's nanofarads as farads.
inline double farads(extended::Real nanofarads) { return nanofarads.to_double() * 1e-9; }

// One design as asked: the three values as typed, and the input line they stand on (0 for
// values given as arguments).
struct Asked {
    std::string_view typed[3];
    long long line = 0;
};

// How the designs are worked out, from the options.
struct DesignOptions {
    calc::PartsChoice choice;
    double swing_v = 10;
    calc::Tolerances tolerances;
    double within_pct = 2;
    bool monte_carlo = true;
};

// A design: the calculation, what its exact parts do, and the standard set for it.
struct Design {
    filter::Results results;
    calc::BandFilter exact;  // from the parts themselves, as for the standard ones
    calc::StandardParts parts;
};

Design design_of(const Parameters& v, const calc::PartsChoice& choice);

}  // namespace app
