// What the amplifier does to the band, and what the filter asks of the source and the output.
// The circuit: an inverting amplifier, out = −A(s)·v(n), its other input on ground; R_a from
// out to the T's junction j, R_b from j to n, C1 from out to n, C2 from j to the signal. With
// an ideal amplifier (n at virtual earth)
//     H0(s) = −s·C2·R_a / P(s),   P(s) = s²·C1·C2·R_a·R_b + s·C1·(R_a + R_b) + 1,
// and with a finite gain A, ε = 1/A, the node equations give
//     H(s) = −s·C2·R_a / ((1 + ε)·P(s) + ε·s·C2·R_a) = H0 / (1 + ε·(1 − H0)).
// The single-pole amplifier A(s) = A0 / (1 + s/ωp) has ε = 1/A0 + s/ω_GBW, ω_GBW = A0·ωp.
// Doubles, with + − × ÷ and square roots only, so that every machine prints the same figures.
#pragma once

#include <limits>
#include <optional>

namespace calc {

// The filter's four parts; the resistors apart, so that each may have its own error.
struct FilterParts {
    double r_a_ohms = 0;   // from the output to the T's junction
    double r_b_ohms = 0;   // from the junction to the inverting input
    double c1_farads = 0;  // bridging, from the output to the inverting input
    double c2_farads = 0;  // from the junction to the signal
};

// The parts of the calculation: both resistors R.
FilterParts equal_resistor_parts(double r_ohms, double c1_farads, double c2_farads);

// The open-loop gain of the amplifier the figures assume: a single pole below a flat gain of
// this.
inline constexpr double real_amplifier_gain = 1e5;

// An amplifier of open-loop gain A0 falling off above the pole at gbw / A0. Infinite values
// stand for the ideal one; a finite gain with an infinite gbw is the flat gain alone.
struct Amplifier {
    double open_loop_gain = std::numeric_limits<double>::infinity();
    double gbw_hz = std::numeric_limits<double>::infinity();
};

inline constexpr Amplifier ideal_amplifier{};
inline Amplifier single_pole_amplifier(double gbw_hz) { return {real_amplifier_gain, gbw_hz}; }

// The filter's natural frequency 1 / (2π·√(C1·C2·R_a·R_b)), Hz: the ideal response's peak.
double natural_frequency(const FilterParts& parts);

// H(j2πf), its real and imaginary parts.
struct Response {
    double re = 0, im = 0;
};
Response response_at(const FilterParts& parts, const Amplifier& amplifier, double f_hz);

// |H(j2πf)|.
double gain_with(const FilterParts& parts, const Amplifier& amplifier, double f_hz);

// The peak of |H| and the −3 dB edges around it, where |H| is the peak's 1/√2; Hz.
struct Passband {
    double peak_hz = 0, peak_gain = 0;
    double lower_hz = 0, upper_hz = 0;
};
Passband passband(const FilterParts& parts, const Amplifier& amplifier);

// How far the edges may move from the ideal amplifier's before an amplifier will not do.
inline constexpr double allowed_edge_shift = 0.01;

// The least gain-bandwidth product, Hz, of a single-pole amplifier of open-loop gain
// real_amplifier_gain for which both −3 dB edges lie within allowed_edge_shift of the ideal
// amplifier's, rounded up to three significant digits. nullopt where none will do: where the
// flat gain alone moves an edge further (from about Q 1000 on).
std::optional<double> gbw_needed(const FilterParts& parts);

// x > 0 rounded up to three significant digits: the least m·10^e ≥ x with 100 ≤ m ≤ 999,
// decided exactly, as the double nearest it.
double round_up_to_three_digits(double x);

// |Zin| = |v(in) / i(in)| at f with the ideal amplifier, ohms:
//     Zin = P(s) / (s·C2·(1 + s·C1·(R_a + R_b))),
// at the natural frequency with R_a = R_b = R: R / (2Q·√(1 + Q²)).
double input_impedance(const FilterParts& parts, double f_hz);

// The ideal response's gain at its peak, C2·R_a / (C1·(R_a + R_b)); 2·Q² with equal resistors.
double peak_gain_ideal(const FilterParts& parts);

// The largest input amplitude at the natural frequency for which the output stays within the
// given swing, ideal amplifier: swing / peak_gain_ideal. Volts.
double max_input_amplitude(const FilterParts& parts, double swing_volts);

}  // namespace calc
