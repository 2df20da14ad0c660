// What the parts' tolerances do to the band of a standard set: the worst case over the corners
// and a Monte Carlo of builds, each part on its own within ± its tolerance, with an ideal
// amplifier. The figures must be the same on every machine and in every front end, so the
// builds come from a generator of our own, seeded from the design's values, and the arithmetic
// is + − × ÷ and √ on doubles only (each correctly rounded everywhere).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "amplifier.h"
#include "band_response.h"
#include "extended/extended.h"
#include "series.h"
#include "standard_parts.h"

namespace calc {

// The tolerance, in per cent, parts of a series are usually sold with: E6 20 %, E12 10 %,
// E24 5 %, E48 2 %, E96 1 %.
double default_capacitor_tolerance(Series capacitors);
double default_resistor_tolerance(Series resistors);

// The standard set's parts, both resistors of its one value.
FilterParts parts_of(const StandardParts& parts);

// What the parts make with an ideal amplifier: from the node equations,
//     H(s) = −s·C2·R_a / (s²·C1·C2·R_a·R_b + s·C1·(R_a + R_b) + 1),
// a band filter of ω0² = 1 / (C1·C2·R_a·R_b) and Q = √(C2/C1)·√(R_a·R_b) / (R_a + R_b). With
// R_a = R_b, bit for bit what band_filter_of_parts gives.
BandFilter band_filter_of(const FilterParts& parts);

// |H(j2πf)| of those parts, f in Hz.
double gain_of(const FilterParts& parts, double f_hz);

// Per cent, each ≥ 0: every capacitor within ± c_pct of its value, every resistor within
// ± r_pct.
struct Tolerances {
    double c_pct = 0, r_pct = 0;
};

// The lowest and highest of each −3 dB edge, Hz.
struct EdgeRange {
    double lower_min = 0, lower_max = 0;
    double upper_min = 0, upper_max = 0;
};

// Over the 16 corners, each part at either end of its tolerance. Each edge moves one way with
// each part, so the corners bound every build.
EdgeRange worst_case_edges(const FilterParts& parts, const Tolerances& tolerances);

// The seed of a design's builds: a hash of the 10-byte forms of the cut-offs asked (the lower
// first, so the order they were typed in does not matter) and R asked.
std::uint64_t design_seed(extended::Real fu, extended::Real fo, extended::Real r);

// xoshiro256** (Blackman and Vigna), its state filled by SplitMix64 from the seed: the same
// sequence on every machine, unlike the standard library's distributions.
class BuildGenerator {
public:
    explicit BuildGenerator(std::uint64_t seed);
    explicit BuildGenerator(const std::array<std::uint64_t, 4>& state) : state_(state) {}
    std::uint64_t next() {
        std::uint64_t* s = state_.data();
        const std::uint64_t result = std::rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = std::rotl(s[3], 45);
        return result;
    }
    // Uniform on [−1, 1) in steps of 2^−52, from the top 53 bits of next(): k·2^−52 − 1 for
    // k < 2^53, exact.
    double symmetric() { return static_cast<double>(next() >> 11) * 0x1p-52 - 1.0; }

private:
    std::array<std::uint64_t, 4> state_;
};

inline constexpr int monte_carlo_builds = 10000;

// Nearest rank: the ⌈p·N⌉-th smallest, counted from 1.
struct Percentiles {
    double p05 = 0, p50 = 0, p95 = 0;
};

struct MonteCarloFigures {
    Percentiles lower, upper;  // the −3 dB edges, Hz
    double yield_pct = 0;      // the share of builds with both edges within the band asked ± w
};

// The Monte Carlo of monte_carlo_builds builds; each draws C1, C2, R_a and R_b in that order,
// each part its value × (1 + t·u), t its tolerance as a fraction and u = symmetric(). Keeps
// its buffers from one design to the next: no allocation after the first.
class MonteCarlo {
public:
    // `asked` holds FL and FH, the band asked for, lower first; `within` is w, a fraction: a
    // build is good when |f1/FL − 1| ≤ w and |f2/FH − 1| ≤ w.
    MonteCarloFigures run(const FilterParts& parts, const Tolerances& tolerances, std::uint64_t seed,
                          const BandEdges& asked, double within);

    // The last run's edges, Hz, one per build in the order drawn.
    std::span<const double> lower_edges() const { return lower_; }
    std::span<const double> upper_edges() const { return upper_; }

private:
    std::vector<double> lower_, upper_;
    // For the ranks: each edge's bucket, and how many edges each bucket holds.
    std::vector<std::uint16_t> lower_bucket_, upper_bucket_;
    std::vector<int> lower_counts_, upper_counts_;
    std::vector<double> scratch_;
};

// For the plot: the 5 % and 95 % points (nearest rank) of the gain |H| at each frequency, Hz,
// across the same builds a MonteCarlo::run with the same parts, tolerances and seed takes.
struct GainRange {
    double p05 = 0, p95 = 0;
};
std::vector<GainRange> gain_envelope(const FilterParts& parts, const Tolerances& tolerances, std::uint64_t seed,
                                     std::span<const double> frequencies_hz);

}  // namespace calc
