#include "band_response.h"

#include <cmath>

#include "extended/elementary.h"

namespace calc {

BandFilter band_filter_of_parts(double r_ohms, double c1_farads, double c2_farads) {
    BandFilter b;
    b.f0 = 1.0 / (2.0 * calc_pi * r_ohms * std::sqrt(c1_farads * c2_farads));
    b.q = std::sqrt(c2_farads / c1_farads) / 2.0;
    return b;
}

BandEdges band_edges(const BandFilter& filter) {
    const double half_inverse_q = 1.0 / (2.0 * filter.q);
    const double root = std::sqrt(1.0 + half_inverse_q * half_inverse_q);
    // The lower edge as F0² / upper: the same value, without the cancellation of root − 1/(2Q)
    // when Q is large.
    const double upper = filter.f0 * (root + half_inverse_q);
    return {filter.f0 * filter.f0 / upper, upper};
}

double centre_gain(const BandFilter& filter) { return 2.0 * filter.q * filter.q; }

double gain_at(const BandFilter& filter, double f_hz) {
    // With x = f / F0: |H| = 2Q²·(x/Q) / √((1 − x²)² + (x/Q)²).
    const double x = f_hz / filter.f0;
    const double damping = x / filter.q;
    const double detuning = 1.0 - x * x;
    // Not std::hypot, whose last digit differs between C libraries; neither term can overflow
    // within the key bounds.
    return centre_gain(filter) * damping / std::sqrt(detuning * detuning + damping * damping);
}

// Not std::log10, whose last digit differs between C libraries.
double decibels(double gain) { return 20.0 * extended::log10_of(gain); }

}  // namespace calc
