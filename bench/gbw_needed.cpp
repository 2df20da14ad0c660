// How long calc::gbw_needed takes per filter, over designs from a wide band to Q 500: a figure
// to read, not a test. Prints microseconds per call.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/calc/amplifier.h"
#include "filter/filter.h"

int main() {
    constexpr int calls = 200000;
    double sum = 0;  // used, so that no call is left out
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        const double q = 0.3 + 500.0 * i / calls, f0 = 10000, r = 15000;
        const double c = 1 / (2 * filter::calc_pi * f0 * r);
        const std::optional<double> gbw = calc::gbw_needed(calc::equal_resistor_parts(r, c / (2 * q), 2 * c * q));
        sum += gbw ? *gbw : 0;
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::printf("gbw_needed: %.2f us per call (checksum %g)\n", took.count() / calls, sum);
}
