// What the tolerances cost a design: the worst case over the 16 corners, the Monte Carlo of
// 10,000 builds, and the plot's envelope over 500 frequencies, each timed over many designs
// around the defaults (their own seeds, so that no run repeats another). Figures only.
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/calc/tolerance.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds_since(Clock::time_point start, int runs) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

}  // namespace

int main() {
    // The defaults' standard set (8.8 kHz to 10 kHz, 15 kΩ asked; E12 capacitors, E96 R).
    const calc::FilterParts parts = calc::equal_resistor_parts(22600, 47e-12, 12e-9);
    const calc::Tolerances tolerances{10, 1};
    const calc::BandEdges asked{8800, 10000};
    double sink = 0;

    constexpr int corner_runs = 200000;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < corner_runs; ++i) {
        calc::FilterParts p = parts;
        p.r_a_ohms += i % 7;  // not the same design every time
        sink += calc::worst_case_edges(p, tolerances).lower_min;
    }
    const double corners = microseconds_since(start, corner_runs);

    constexpr int monte_carlo_runs = 2000;
    calc::MonteCarlo mc;
    start = Clock::now();
    for (int i = 0; i < monte_carlo_runs; ++i) sink += mc.run(parts, tolerances, 1000u + i, asked, 0.02).yield_pct;
    const double monte_carlo = microseconds_since(start, monte_carlo_runs);

    std::vector<double> frequencies;
    for (int i = 0; i < 500; ++i) frequencies.push_back(1000 + 180.0 * i);
    constexpr int envelope_runs = 10;
    start = Clock::now();
    for (int i = 0; i < envelope_runs; ++i)
        sink += calc::gain_envelope(parts, tolerances, 7u + i, frequencies)[250].p95;
    const double envelope = microseconds_since(start, envelope_runs);

    std::printf("worst case (16 corners):         %8.3f us a design\n", corners);
    std::printf("Monte Carlo (%d builds):      %8.1f us a design\n", calc::monte_carlo_builds, monte_carlo);
    std::printf("gain envelope (500 frequencies): %8.1f ms a plot\n", envelope / 1000);
    return sink > 0 ? 0 : 1;
}
