#include "tolerance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "extended/bit_cast.h"

namespace calc {

namespace {

double usual_tolerance(Series s) { return series_row(s).usual_tolerance_pct; }

// The parts of one build: each value × (1 + t·u), u in [−1, 1] given per part in the order
// C1, C2, R_a, R_b. With t = 0 every part keeps its value exactly.
struct Spread {
    double c, r;  // the tolerances as fractions
};

Spread fractions(const Tolerances& t) { return {t.c_pct / 100, t.r_pct / 100}; }

FilterParts build(const FilterParts& p, const Spread& s, double u1, double u2, double u3, double u4) {
    FilterParts b;
    b.c1_farads = p.c1_farads * (1 + s.c * u1);
    b.c2_farads = p.c2_farads * (1 + s.c * u2);
    b.r_a_ohms = p.r_a_ohms * (1 + s.r * u3);
    b.r_b_ohms = p.r_b_ohms * (1 + s.r * u4);
    return b;
}

FilterParts random_build(const FilterParts& p, const Spread& s, BuildGenerator& g) {
    // Drawn one by one, in this order: the order of a braced list's evaluation would do too,
    // but this says it.
    const double u1 = g.symmetric();
    const double u2 = g.symmetric();
    const double u3 = g.symmetric();
    const double u4 = g.symmetric();
    return build(p, s, u1, u2, u3, u4);
}

// The index of the ⌈p·n / 100⌉-th smallest of n, p in per cent: in integers, so that no
// rounding of p·n decides the rank.
std::size_t rank_index(int per_cent, std::size_t n) { return (static_cast<std::size_t>(per_cent) * n + 99) / 100 - 1; }

// Ranks among the builds' edges without sorting them: the corners' range of an edge is cut
// into equal buckets, counted as the builds come; the k-th smallest lies in the bucket where the
// counts reach k, among that bucket's few values. A value's bucket ⌊(x − lo)·scale⌋, clamped,
// never falls as x grows (each correctly rounded step is monotonic), so the rank found is exact
// however the buckets' bounds round.
class Buckets {
public:
    static constexpr int count = 4096;
    Buckets(double lo, double hi) : lo_(lo), scale_(hi > lo ? count / (hi - lo) : 0) {}
    std::uint16_t of(double x) const {
        const double b = (x - lo_) * scale_;
        if (!(b > 0)) return 0;
        if (b >= count - 1) return count - 1;
        return static_cast<std::uint16_t>(b);
    }

private:
    double lo_, scale_;
};

// The 5 %, 50 % and 95 % points of the values: `bucket` holds each value's bucket and `counts`
// how many values each bucket holds; `scratch` has room for all the values. The buckets that
// hold the three ranks are gathered in one pass; sorted, the values of a lower bucket come
// before those of a higher one, so each rank's place among them follows from the counts.
Percentiles percentiles(std::span<const double> values, std::span<const std::uint16_t> bucket,
                        std::span<const int> counts, std::vector<double>& scratch) {
    const std::size_t index[3] = {rank_index(5, values.size()), rank_index(50, values.size()),
                                  rank_index(95, values.size())};
    std::size_t chosen[3] = {}, place[3] = {};
    std::size_t below = 0, gathered = 0;
    for (std::size_t b = 0, k = 0; k < 3; ++b) {
        const auto n = static_cast<std::size_t>(counts[b]);
        const std::size_t first = k;
        for (; k < 3 && index[k] < below + n; ++k) {
            chosen[k] = b;
            place[k] = gathered + index[k] - below;
        }
        if (k > first) gathered += n;
        below += n;
    }
    scratch.clear();
    for (std::size_t i = 0; i < values.size(); ++i)
        if ((static_cast<int>(bucket[i] == chosen[0]) | static_cast<int>(bucket[i] == chosen[1]) |
             static_cast<int>(bucket[i] == chosen[2])) != 0)
            scratch.push_back(values[i]);
    double point[3];
    for (int k = 0; k < 3; ++k) {
        const auto at = scratch.begin() + static_cast<std::ptrdiff_t>(place[k]);
        std::nth_element(scratch.begin(), at, scratch.end());
        point[k] = *at;
    }
    return {point[0], point[1], point[2]};
}

// The doubles x > 0 with |x/f − 1| ≤ w, as an interval: x/f − 1, each step correctly
// rounded, never falls as x grows, so they form one, found once by bisecting the ordered bit
// patterns of the positive doubles. A build is then checked by two comparisons, to the bit as
// the formula decides, without two divisions per build.
struct Window {
    double lo = 1, hi = 0;  // empty unless lo <= hi
    bool holds(double x) const { return static_cast<int>(lo <= x) & static_cast<int>(x <= hi); }
};

Window window(double f, double w) {
    const auto within = [&](std::uint64_t bits) { return std::fabs(extended::bit_cast<double>(bits) / f - 1) <= w; };
    const std::uint64_t centre = extended::bit_cast<std::uint64_t>(f);
    if (!(f > 0) || !within(centre)) return {};
    // The first pattern within, at or below the centre, and the last, at or above it (below
    // the infinity's pattern).
    std::uint64_t out = 0, in = centre;
    if (within(out)) in = out;
    while (in - out > 1) {
        const std::uint64_t mid = out + (in - out) / 2;
        (within(mid) ? in : out) = mid;
    }
    Window window;
    window.lo = extended::bit_cast<double>(in);
    in = centre;
    out = extended::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity());
    while (out - in > 1) {
        const std::uint64_t mid = in + (out - in) / 2;
        (within(mid) ? in : out) = mid;
    }
    window.hi = extended::bit_cast<double>(in);
    return window;
}

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace

double default_capacitor_tolerance(Series capacitors) { return usual_tolerance(capacitors); }
double default_resistor_tolerance(Series resistors) { return usual_tolerance(resistors); }

FilterParts parts_of(const StandardParts& parts) {
    return equal_resistor_parts(parts.set.r_ohms, parts.set.c1.value(), parts.set.c2.value());
}

BandFilter band_filter_of(const FilterParts& p) {
    // √(R·R) is R exactly and R / (R + R) is 1/2 exactly, so equal resistors give what
    // band_filter_of_parts gives, to the bit.
    const double r = std::sqrt(p.r_a_ohms * p.r_b_ohms);
    BandFilter b;
    b.f0 = 1.0 / (2.0 * calc_pi * r * std::sqrt(p.c1_farads * p.c2_farads));
    b.q = std::sqrt(p.c2_farads / p.c1_farads) * (r / (p.r_a_ohms + p.r_b_ohms));
    return b;
}

double gain_of(const FilterParts& p, double f_hz) {
    const double w = 2.0 * calc_pi * f_hz;
    const double detuning = 1.0 - w * w * (p.c1_farads * p.c2_farads * p.r_a_ohms * p.r_b_ohms);
    const double damping = w * (p.c1_farads * (p.r_a_ohms + p.r_b_ohms));
    return w * (p.c2_farads * p.r_a_ohms) / std::sqrt(detuning * detuning + damping * damping);
}

EdgeRange worst_case_edges(const FilterParts& parts, const Tolerances& tolerances) {
    const Spread s = fractions(tolerances);
    EdgeRange range;
    for (int corner = 0; corner < 16; ++corner) {
        const auto end = [&](int part) { return (corner >> part & 1) ? 1.0 : -1.0; };
        const BandEdges e = band_edges(band_filter_of(build(parts, s, end(0), end(1), end(2), end(3))));
        if (corner == 0 || e.lower < range.lower_min) range.lower_min = e.lower;
        if (corner == 0 || e.lower > range.lower_max) range.lower_max = e.lower;
        if (corner == 0 || e.upper < range.upper_min) range.upper_min = e.upper;
        if (corner == 0 || e.upper > range.upper_max) range.upper_max = e.upper;
    }
    return range;
}

std::uint64_t design_seed(extended::Real fu, extended::Real fo, extended::Real r) {
    if (fo < fu) std::swap(fu, fo);
    // FNV-1a over the 30 bytes, then SplitMix64's finalizer to spread the bits.
    std::uint64_t h = 0xCBF29CE484222325u;
    for (const extended::Real& x : {fu, fo, r})
        for (unsigned char b : x.bytes()) h = (h ^ b) * 0x100000001B3u;
    return splitmix64(h);
}

BuildGenerator::BuildGenerator(std::uint64_t seed) {
    for (std::uint64_t& s : state_) s = splitmix64(seed);
}

MonteCarloFigures MonteCarlo::run(const FilterParts& parts, const Tolerances& tolerances, std::uint64_t seed,
                                  const BandEdges& asked, double within) {
    constexpr auto builds = static_cast<std::size_t>(monte_carlo_builds);
    lower_.resize(builds);
    upper_.resize(builds);
    lower_bucket_.resize(builds);
    upper_bucket_.resize(builds);
    lower_counts_.assign(Buckets::count, 0);
    upper_counts_.assign(Buckets::count, 0);
    scratch_.reserve(builds);
    const EdgeRange corners = worst_case_edges(parts, tolerances);
    const Buckets lower_buckets(corners.lower_min, corners.lower_max);
    const Buckets upper_buckets(corners.upper_min, corners.upper_max);
    const Spread s = fractions(tolerances);
    const Window lower_window = window(asked.lower, within), upper_window = window(asked.upper, within);
    BuildGenerator g(seed);
    int good = 0;
    for (std::size_t i = 0; i < builds; ++i) {
        const BandEdges e = band_edges(band_filter_of(random_build(parts, s, g)));
        lower_[i] = e.lower;
        upper_[i] = e.upper;
        ++lower_counts_[lower_bucket_[i] = lower_buckets.of(e.lower)];
        ++upper_counts_[upper_bucket_[i] = upper_buckets.of(e.upper)];
        // Counted without a branch: whether a build passes is a coin toss.
        good += static_cast<int>(lower_window.holds(e.lower)) & static_cast<int>(upper_window.holds(e.upper));
    }
    MonteCarloFigures f;
    f.yield_pct = 100.0 * good / monte_carlo_builds;
    f.lower = percentiles(lower_, lower_bucket_, lower_counts_, scratch_);
    f.upper = percentiles(upper_, upper_bucket_, upper_counts_, scratch_);
    return f;
}

std::vector<GainRange> gain_envelope(const FilterParts& parts, const Tolerances& tolerances, std::uint64_t seed,
                                     std::span<const double> frequencies_hz) {
    const Spread s = fractions(tolerances);
    BuildGenerator g(seed);
    std::vector<FilterParts> builds(monte_carlo_builds);
    for (FilterParts& b : builds) b = random_build(parts, s, g);
    std::vector<double> gains(builds.size());
    std::vector<GainRange> envelope;
    envelope.reserve(frequencies_hz.size());
    const auto low = gains.begin() + static_cast<std::ptrdiff_t>(rank_index(5, gains.size()));
    const auto high = gains.begin() + static_cast<std::ptrdiff_t>(rank_index(95, gains.size()));
    for (double f : frequencies_hz) {
        for (std::size_t i = 0; i < builds.size(); ++i) gains[i] = gain_of(builds[i], f);
        std::nth_element(gains.begin(), high, gains.end());
        std::nth_element(gains.begin(), low, high);
        envelope.push_back({*low, *high});
    }
    return envelope;
}

}  // namespace calc
