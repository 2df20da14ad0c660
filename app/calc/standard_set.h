// The parts one can buy, chosen together: both capacitors from an E series and one R for both
// resistors, the set whose band edges lie nearest those of the exact parts. Q follows the
// ratio C2 / C1 alone and F0 the product R·√(C1·C2), so parts rounded one by one move both;
// only the set as a whole can keep the band.
#pragma once

#include <optional>

#include "band_response.h"
#include "extended/extended.h"
#include "series.h"

namespace calc {

struct SetRequest {
    BandEdges target;      // the exact parts' -3 dB edges, Hz
    double c1_farads = 0;  // the exact capacitors: each standard one is looked for
    double c2_farads = 0;  // between a tenth and ten times its own
    Series capacitors = Series::E12;
    extended::Real r_asked;           // ohms
    std::optional<Series> resistors;  // R's series, between half and twice r_asked; nullopt
                                      // keeps R as asked
};

struct StandardSet {
    StandardValue c1, c2;            // farads
    std::optional<StandardValue> r;  // ohms; nullopt where R stays as asked
    double r_ohms = 0;               // the resistors' value
    double error = 0;                // edge_error of the set
};

// How far a set's band lies from the target: the larger relative distance of its two -3 dB
// edges from the target's, max(|f1/f1x - 1|, |f2/f2x - 1|), for the filter with an ideal
// amplifier, in double precision.
double edge_error(const BandEdges& target, double r_ohms, double c1_farads, double c2_farads);

// Sets whose errors differ by less than this are equally good.
inline constexpr double equal_error = 1e-9;

// Of two equally good sets, whether `a` comes first: R nearer r_asked on a logarithmic scale,
// then the smaller R, then the larger C2, then the smaller C1. Decided exactly, so that every
// machine picks the same set.
bool preferred(const StandardSet& a, const StandardSet& b, extended::Real r_asked);

// The best set: of all sets within the bounds, those whose error lies less than equal_error
// above the least, and of them the one preferred. Found exhaustively, though without trying
// every set: those that bounds on the edges rule out are skipped.
StandardSet choose_standard_set(const SetRequest& request);

}  // namespace calc
