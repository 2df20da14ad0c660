// What a builder should know of a design beyond its parts: the amplifier each set of parts
// needs, what the filter asks of the source and what the output swing leaves for the input,
// what the standard set's tolerances do to the band, and the warnings. The rows that show it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "amplifier.h"
#include "standard_parts.h"
#include "tolerance.h"
#include "warnings.h"

namespace calc {

// For one set of parts: the least GBW of a single-pole amplifier (nullopt: none will do), |Zin|
// at the filter's own centre and the largest input amplitude for the output swing, both with
// the ideal amplifier.
struct AmplifierNeeds {
    std::optional<double> gbw_hz;
    double input_impedance_ohm = 0;
    double max_input_v = 0;
};
AmplifierNeeds amplifier_needs(const FilterParts& parts, double swing_v);

// What the analysis is asked.
struct AnalysisRequest {
    FilterParts exact, standard;  // the exact parts and the standard set
    BandEdges asked;              // the band asked for, lower first
    bool bandwidth_forced = false;
    double swing_v = 10;
    Tolerances tolerances;  // of the standard set's parts, per cent
    double within_pct = 2;
    std::optional<std::uint64_t> monte_carlo_seed;  // nullopt: no Monte Carlo
};

struct Analysis {
    AmplifierNeeds exact, standard;
    EdgeRange worst;                               // over the standard set's 16 corners
    std::optional<MonteCarloFigures> monte_carlo;  // of its builds, where asked for
    std::vector<Warning> warnings;
};

// Keeps the Monte Carlo's buffers from one design to the next.
class Analyser {
public:
    Analysis analyse(const AnalysisRequest& request);

private:
    MonteCarlo monte_carlo_;
};

// The tolerances where the user gave none: capacitors by their series, R by its own (1 % where
// R stays as asked).
Tolerances usual_tolerances(const PartsChoice& choice);

// Rows of the text, labelled like the others: the amplifier's needs of one set of parts, and
// the tolerance block of the standard set.
std::vector<std::string> amplifier_rows(const AmplifierNeeds& needs, double swing_v);
std::vector<std::string> tolerance_rows(const Analysis& analysis, const AnalysisRequest& request);

// Texts of the figures: "7.630 MHz", "81.83 mV".
std::string gbw_text(const std::optional<double>& hz);
std::string voltage_text(double volts);

}  // namespace calc
