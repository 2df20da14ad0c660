#include "amplifier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "filter/filter.h"
#include "series.h"

namespace calc {

namespace {

using filter::calc_pi;

// The circuit in the natural frequency's units: u = f / F0, s̃ = j·u, with
//     T = √(C1·C2·R_a·R_b) = 1 / (2π·F0),  d = C1·(R_a + R_b) / T,  k = C2·R_a / T,
// P = 1 + d·s̃ + s̃², H0 = −k·s̃ / P (d = 1/Q and k = 2Q with equal resistors). With
// ε = α + β·s̃ (α = 1/A0, β = F0 / GBW) the denominator (1 + ε)·P + ε·k·s̃ at s̃ = j·u is
//     D = (a − b·u²) + j·u·(e − β·u²),
//     a = 1 + α,  b = a + β·(d + k),  e = a·d + α·k + β,
// and |H|² = k²·u² / |D|².
struct Circuit {
    double f0 = 0, d = 0, k = 0;
};

Circuit circuit_of(const FilterParts& p) {
    const double t = std::sqrt(p.c1_farads * p.c2_farads * p.r_a_ohms * p.r_b_ohms);
    return {1.0 / (2.0 * calc_pi * t), p.c1_farads * (p.r_a_ohms + p.r_b_ohms) / t, p.c2_farads * p.r_a_ohms / t};
}

struct Denominator {
    double a = 0, b = 0, e = 0, beta = 0;
};

Denominator denominator_of(const Circuit& c, const Amplifier& amplifier) {
    const double alpha = 1.0 / amplifier.open_loop_gain;  // 0 for the ideal one
    const double beta = c.f0 / amplifier.gbw_hz;
    Denominator n;
    n.a = 1.0 + alpha;
    n.b = n.a + beta * (c.d + c.k);
    n.e = n.a * c.d + alpha * c.k + beta;
    n.beta = beta;
    return n;
}

// With x = u²: k² / |H|² = F(x) = (a − b·x)² / x + (e − β·x)².
double inverse_power(const Denominator& n, double x) {
    const double re = n.a - n.b * x, im = n.e - n.beta * x;
    return re * re / x + im * im;
}

// The band in units of x = u²: where F is least, and where F is twice that.
struct NormalizedBand {
    double x_peak = 0, least = 0;  // F(x_peak)
    double x_lower = 0, x_upper = 0;
};

// Newton's steps. Both equations below are solved on a side where the function is convex and
// from a start on the far side of the root, so every step approaches the root without passing
// it; the starts lie within a small factor of the roots, so these counts reach the last digit
// across Q from 0.001 to 1e5 (tested against many more).
constexpr int peak_steps = 6;
constexpr int edge_steps = 9;

NormalizedBand band_of(const Circuit& c, const Denominator& n) {
    NormalizedBand band;
    // F'(x) = 0: g(x) = 2β²·x³ + B·x² − a² = 0 with B = b² − 2β·e = a² + 2β·k + β²·((d + k)² − 2),
    // where (d + k)² ≥ 4·d·k = 4·(R_a + R_b)/R_b > 4: g rises and is convex for x > 0, one root,
    // between a/√(2B) and a/√B. Newton from the upper bound.
    const double beta2 = n.beta * n.beta;
    const double dk = c.d + c.k;
    const double big_b = n.a * n.a + 2.0 * n.beta * c.k + beta2 * (dk * dk - 2.0);
    double x = n.a / std::sqrt(big_b);
    for (int i = 0; i < peak_steps; ++i) {
        const double g = (2.0 * beta2 * x + big_b) * x * x - n.a * n.a;
        const double slope = (6.0 * beta2 * x + 2.0 * big_b) * x;
        x -= g / slope;
    }
    band.x_peak = x;
    band.least = inverse_power(n, x);

    // The edges: G(x) = x·(F(x) − 2·F_least) = (a − b·x)² + x·(e − β·x)² − 2·F_least·x = 0, a
    // cubic with G'' = 6β²·x + 2B > 0 for x > 0 and G(x_peak) < 0 < G(0): one root on either side
    // of the peak. Where (a − b·x)² = 2·F_least·x, G ≥ 0: the roots of that quadratic lie outside
    // the edges (beyond them (a − b·x)²/x alone exceeds 2·F_least), and within a factor of about
    // √2 of the edges' distance from the peak when the band is narrow, 2 when it is wide.
    const double twice_least = 2.0 * band.least;
    const double ab = n.a * n.b;
    const double b2 = n.b * n.b;
    const double outer = (ab + band.least + std::sqrt(band.least * (2.0 * ab + band.least))) / b2;
    auto edge = [&](double x) {
        for (int i = 0; i < edge_steps; ++i) {
            const double re = n.a - n.b * x, im = n.e - n.beta * x;
            const double g = re * re + x * im * im - twice_least * x;
            const double slope = -2.0 * n.b * re + im * (n.e - 3.0 * n.beta * x) - twice_least;
            x -= g / slope;
        }
        return x;
    };
    band.x_upper = edge(outer);
    // The other root of the quadratic: their product is a²/b².
    band.x_lower = edge(n.a * n.a / (b2 * outer));
    return band;
}

bool within(double x, double x_ideal) {
    const double ratio = std::sqrt(x / x_ideal);
    return ratio - 1.0 <= allowed_edge_shift && 1.0 - ratio <= allowed_edge_shift;
}

// Big unsigned integers, just enough to compare m·10^e with a double exactly.
class Natural {
public:
    explicit Natural(std::uint64_t v) {
        for (; v; v >>= 32) limbs_.push_back(static_cast<std::uint32_t>(v));
    }
    void multiply(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (std::uint32_t& l : limbs_) {
            const std::uint64_t p = static_cast<std::uint64_t>(l) * m + carry;
            l = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void shift_left(int bits) {
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0u);
        const int rest = bits % 32;
        if (rest == 0) return;
        std::uint32_t carry = 0;
        for (std::uint32_t& l : limbs_) {
            const std::uint32_t next = l >> (32 - rest);
            l = (l << rest) | carry;
            carry = next;
        }
        if (carry) limbs_.push_back(carry);
    }
    friend bool operator>=(const Natural& x, const Natural& y) {
        if (x.limbs_.size() != y.limbs_.size()) return x.limbs_.size() > y.limbs_.size();
        for (std::size_t i = x.limbs_.size(); i-- > 0;)
            if (x.limbs_[i] != y.limbs_[i]) return x.limbs_[i] > y.limbs_[i];
        return true;
    }

private:
    std::vector<std::uint32_t> limbs_;  // least significant first, no leading zeros
};

// m·10^e ≥ x, exactly, for x > 0 finite: with x = M·2^E, compare m·5^max(e,0)·2^e with
// M·5^max(−e,0)·2^E, both shifted to whole numbers.
bool at_least(std::uint32_t m, int e, double x) {
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int binary = exponent - 53;
    Natural left(m), right(mantissa);
    for (int i = 0; i < e; ++i) left.multiply(5);
    for (int i = 0; i < -e; ++i) right.multiply(5);
    const int lowest = std::min(e, binary);
    left.shift_left(e - lowest);
    right.shift_left(binary - lowest);
    return left >= right;
}

}  // namespace

FilterParts equal_resistor_parts(double r_ohms, double c1_farads, double c2_farads) {
    return {r_ohms, r_ohms, c1_farads, c2_farads};
}

double natural_frequency(const FilterParts& parts) { return circuit_of(parts).f0; }

Response response_at(const FilterParts& parts, const Amplifier& amplifier, double f_hz) {
    const Circuit c = circuit_of(parts);
    const Denominator n = denominator_of(c, amplifier);
    const double u = f_hz / c.f0, x = u * u;
    const double re = n.a - n.b * x, im = u * (n.e - n.beta * x);
    // H = −j·k·u / D = −k·u·(Im D + j·Re D) / |D|².
    const double scale = -c.k * u / (re * re + im * im);
    return {scale * im, scale * re};
}

double gain_with(const FilterParts& parts, const Amplifier& amplifier, double f_hz) {
    const Circuit c = circuit_of(parts);
    const Denominator n = denominator_of(c, amplifier);
    const double u = f_hz / c.f0, x = u * u;
    const double re = n.a - n.b * x, im = u * (n.e - n.beta * x);
    return c.k * u / std::sqrt(re * re + im * im);
}

Passband passband(const FilterParts& parts, const Amplifier& amplifier) {
    const Circuit c = circuit_of(parts);
    const NormalizedBand band = band_of(c, denominator_of(c, amplifier));
    Passband p;
    p.peak_hz = c.f0 * std::sqrt(band.x_peak);
    p.peak_gain = c.k / std::sqrt(band.least);
    p.lower_hz = c.f0 * std::sqrt(band.x_lower);
    p.upper_hz = c.f0 * std::sqrt(band.x_upper);
    return p;
}

std::optional<double> gbw_needed(const FilterParts& parts) {
    const Circuit c = circuit_of(parts);
    const NormalizedBand ideal = band_of(c, denominator_of(c, ideal_amplifier));
    auto good = [&](double gbw_hz) {
        const NormalizedBand b = band_of(c, denominator_of(c, {real_amplifier_gain, gbw_hz}));
        return within(b.x_lower, ideal.x_lower) && within(b.x_upper, ideal.x_upper);
    };
    if (!good(std::numeric_limits<double>::infinity())) return std::nullopt;

    // A bracket a factor of 4 wide, from a first guess: the amplifier must keep its gain well
    // above the circuit's noise gain (about 1 + 2Q² at the centre, 1 above the band) up to the
    // band's upper part, which with d + k = 1/Q + 2Q comes to some (d + k)·F0 / allowed shift.
    double good_gbw = c.f0 * (c.d + c.k) / allowed_edge_shift;
    double bad_gbw = good_gbw;
    // The search ends by a factor of 4^64 (1e38) either way: beyond them no amplifier exists.
    constexpr int widest = 64;
    if (good(good_gbw)) {
        for (int i = 0; i < widest && good(bad_gbw); ++i) bad_gbw /= 4;
        good_gbw = bad_gbw * 4;
    } else {
        for (int i = 0; i < widest && !good(good_gbw); ++i) good_gbw *= 4;
        if (!good(good_gbw)) return std::nullopt;
        bad_gbw = good_gbw / 4;
    }
    // Halving the ratio's logarithm 40 times leaves 4^(2^−40): 1.3e-12 of the value.
    constexpr int bisections = 40;
    for (int i = 0; i < bisections; ++i) {
        const double middle = std::sqrt(good_gbw * bad_gbw);
        (good(middle) ? good_gbw : bad_gbw) = middle;
    }
    return round_up_to_three_digits(good_gbw);
}

double round_up_to_three_digits(double x) {
    // 10^(e+2) < x ≤ 10^(e+3): the answer is m·10^e with 100 < m ≤ 1000.
    int exponent = 0;
    std::frexp(x, &exponent);
    // log10(2) ≈ 0.30103: a start near the decade, then the exact steps.
    int e = exponent * 30103 / 100000 - 3;
    while (at_least(1, e + 2, x)) --e;
    while (!at_least(1, e + 3, x)) ++e;
    std::uint32_t low = 100, high = 1000;  // m·10^e below x at low, at or above it at high
    while (high - low > 1) {
        const std::uint32_t middle = (low + high) / 2;
        (at_least(middle, e, x) ? high : low) = middle;
    }
    return times_power_of_ten(high, e);
}

double input_impedance(const FilterParts& parts, double f_hz) {
    const Circuit c = circuit_of(parts);
    const double u = f_hz / c.f0;
    const double detuning = (1.0 - u) * (1.0 + u), damping = u * c.d;
    // C2 / T = k / R_a, so ω·C2 = u·k / R_a.
    return parts.r_a_ohms * std::sqrt(detuning * detuning + damping * damping) /
           (u * c.k * std::sqrt(1.0 + damping * damping));
}

double peak_gain_ideal(const FilterParts& parts) {
    return parts.c2_farads * parts.r_a_ohms / (parts.c1_farads * (parts.r_a_ohms + parts.r_b_ohms));
}

double max_input_amplitude(const FilterParts& parts, double swing_volts) {
    return swing_volts / peak_gain_ideal(parts);
}

}  // namespace calc
