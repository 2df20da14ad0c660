#include "standard_parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "double_text.h"

namespace calc {

namespace {

// Characters of a UTF-8 text: every byte but the continuation bytes.
int width(std::string_view s) {
    int n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

double per_cent(double got, double wanted) { return (got / wanted - 1.0) * 100.0; }

std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(0, n)), ' '); }

// The value in a column of its own, the deviation right-aligned after it.
std::string row(std::string_view label, const std::string& value, const std::string& deviation) {
    constexpr int value_width = 16, deviation_width = 10;
    return labelled_row(label, value + blanks(value_width - width(value)) +
                                   blanks(deviation_width - width(deviation)) + deviation);
}

struct Unit {
    int exponent10;
    const char* name;
};

// The decimal value digits × 10^exponent10 written exactly in the largest of the units, from
// the smallest up, that leaves at least one digit before the point (else in the smallest),
// without trailing zeros.
std::string in_unit(const StandardValue& v, std::span<const Unit> units) {
    std::string digits = std::to_string(v.digits);
    const int magnitude = static_cast<int>(digits.size()) - 1 + v.exponent10;  // of the first digit
    const Unit* unit = &units[0];
    for (const Unit& u : units)
        if (magnitude >= u.exponent10) unit = &u;
    const int shift = v.exponent10 - unit->exponent10;  // the digits times 10^shift in that unit
    std::string number;
    if (shift >= 0) {
        number = digits + std::string(static_cast<std::size_t>(shift), '0');
    } else {
        std::size_t places = static_cast<std::size_t>(-shift);
        if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
        number = digits.substr(0, digits.size() - places) + "." + digits.substr(digits.size() - places);
        while (number.back() == '0') number.pop_back();
        if (number.back() == '.') number.pop_back();
    }
    return number + " " + unit->name;
}

constexpr Unit capacitance_units[] = {{-12, "pF"}, {-9, "nF"}, {-6, "\u00B5F"}};
constexpr Unit resistance_units[] = {{0, "\u03A9"}, {3, "k\u03A9"}, {6, "M\u03A9"}};

}  // namespace

std::string labelled_row(std::string_view label, const std::string& text) {
    constexpr int colon_column = 17;
    return blanks(colon_column - 1 - width(label)) + std::string(label) + ": " + text;
}

std::string format_capacitance(const StandardValue& farads) { return in_unit(farads, capacitance_units); }

std::string format_resistance(const StandardValue& ohms) { return in_unit(ohms, resistance_units); }

StandardParts standard_parts(const ExactDesign& exact, const PartsChoice& choice) {
    SetRequest request;
    request.target = band_edges(band_filter_of_parts(exact.r.to_double(), exact.c1_farads, exact.c2_farads));
    request.c1_farads = exact.c1_farads;
    request.c2_farads = exact.c2_farads;
    request.capacitors = choice.capacitors;
    request.r_asked = exact.r;
    request.resistors = choice.resistors;
    StandardParts p;
    p.set = choose_standard_set(request);
    const double c1 = p.set.c1.value(), c2 = p.set.c2.value();
    const BandFilter made = band_filter_of_parts(p.set.r_ohms, c1, c2);
    p.f = made.f0;
    p.q = made.q;
    p.c1_deviation = per_cent(c1, exact.c1_farads);
    p.c2_deviation = per_cent(c2, exact.c2_farads);
    p.r_deviation = per_cent(p.set.r_ohms, exact.r.to_double());
    p.f_deviation = per_cent(p.f, exact.f_hz);
    p.q_deviation = per_cent(p.q, exact.q);
    return p;
}

std::string deviation_text(double d) {
    // Hundredths of a per cent: finer than any part's tolerance, and a deviation that is
    // nothing but rounding noise shows as nothing.
    const long long hundredths = std::llround(d * 100.0);
    // Negated without overflow, whatever llround gave.
    const unsigned long long magnitude = hundredths < 0 ? 0 - static_cast<unsigned long long>(hundredths)
                                                        : static_cast<unsigned long long>(hundredths);
    std::string text = hundredths < 0 ? "-" : "+";  // no "-0.00"
    text += std::to_string(magnitude / 100);
    text += '.';
    text += static_cast<char>('0' + magnitude % 100 / 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text + " %";
}

namespace {

// x rounded to four significant digits, correctly from its exact binary value: the digits and
// the place of the decimal point, the value being 0.d1d2d3d4 × 10^point.
struct FourDigits {
    char digits[4] = {'0', '0', '0', '0'};
    int point = 0;
    bool negative = false;
};

FourDigits round_to_four(double x) {
    FourDigits r;
    if (x == 0) return r;
    const DecimalDigits d = rounded_digits(x, 4);
    r.point = d.point;
    r.negative = d.negative;
    for (int i = 3, v = static_cast<int>(d.digits); i >= 0; --i, v /= 10) r.digits[i] = static_cast<char>('0' + v % 10);
    return r;
}

// The rounded figure written out: all four digits, the point where it falls, zeros before or
// after them as its place asks.
std::string written(const FourDigits& r) {
    std::string text = r.negative ? "-" : "";
    if (r.point >= 4) {
        text.append(r.digits, 4);
        text.append(static_cast<std::size_t>(r.point - 4), '0');
    } else if (r.point > 0) {
        text.append(r.digits, static_cast<std::size_t>(r.point));
        text += '.';
        text.append(r.digits + r.point, static_cast<std::size_t>(4 - r.point));
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-r.point), '0');
        text.append(r.digits, 4);
    }
    return text;
}

}  // namespace

std::string four_digits(double x) {
    if (x == 0 || !std::isfinite(x)) return x == 0 ? "0" : "?";
    // Rounded to four significant digits first, so that 9.9996 becomes 10.00, not 9.9996
    // printed with too few places.
    return written(round_to_four(x));
}

std::string frequency_text(double hz) {
    if (!(hz > 0 && std::isfinite(hz))) return four_digits(hz) + " Hz";
    // The unit by the rounded figure, so that 999.96 Hz reads 1.000 kHz, not 1000 Hz.
    const FourDigits r = round_to_four(hz);
    return r.point >= 4 ? four_digits(hz / 1000) + " kHz" : written(r) + " Hz";
}

std::string resistance_text(double ohms) {
    if (!(ohms > 0 && std::isfinite(ohms))) return four_digits(ohms) + " \u03A9";
    // The unit by the rounded figure, as for frequencies.
    const FourDigits r = round_to_four(ohms);
    if (r.point >= 7) return four_digits(ohms / 1e6) + " M\u03A9";
    return r.point >= 4 ? four_digits(ohms / 1000) + " k\u03A9" : written(r) + " \u03A9";
}

std::string standard_r_text(const StandardParts& p, const PartsChoice& choice) {
    if (!p.set.r || !choice.resistors) return resistance_text(p.set.r_ohms);
    return format_resistance(*p.set.r) + " (" + std::string(series_name(*choice.resistors)) + ")";
}

std::vector<std::string> standard_parts_rows(const StandardParts& p, const PartsChoice& choice) {
    std::string heading = "Normwerte " + std::string(series_name(choice.capacitors));
    std::vector<std::string> rows = {
        std::string(16 - heading.size(), ' ') + heading + ":",
        row("C1", format_capacitance(p.set.c1), deviation_text(p.c1_deviation)),
        row("C2", format_capacitance(p.set.c2), deviation_text(p.c2_deviation)),
        row("R", standard_r_text(p, choice), deviation_text(p.r_deviation)),
        row("Frequenz-Mitte", frequency_text(p.f), deviation_text(p.f_deviation)),
        row("G\u00FCte", four_digits(p.q), deviation_text(p.q_deviation)),
    };
    for (std::string& r : band_rows(BandFilter{p.f, p.q})) rows.push_back(std::move(r));
    return rows;
}

std::vector<std::string> band_rows(const BandFilter& filter) {
    const BandEdges edges = band_edges(filter);
    const double gain = centre_gain(filter);
    return {
        labelled_row("-3 dB", frequency_text(edges.lower) + " bis " + frequency_text(edges.upper)),
        labelled_row("Verst\u00E4rkung", four_digits(gain) + " (" + four_digits(decibels(gain)) + " dB)"),
    };
}

}  // namespace calc
