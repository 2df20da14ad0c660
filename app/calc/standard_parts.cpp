#include "standard_parts.h"

#include "band_response.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace calc {

namespace {

// IEC 60063. E24 keeps its historic values (2.7 to 4.7 and 8.2 lie off the geometric series);
// E12 and E6 take every second value of the series above them, E48 every second of E96.
constexpr std::array<int, 6> e6 = {10, 15, 22, 33, 47, 68};
constexpr std::array<int, 12> e12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
constexpr std::array<int, 24> e24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                                     33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
constexpr std::array<int, 48> e48 = {
    100, 105, 110, 115, 121, 127, 133, 140, 147, 154, 162, 169, 178, 187, 196, 205,
    215, 226, 237, 249, 261, 274, 287, 301, 316, 332, 348, 365, 383, 402, 422, 442,
    464, 487, 511, 536, 562, 590, 619, 649, 681, 715, 750, 787, 825, 866, 909, 953};
constexpr std::array<int, 96> e96 = {
    100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
    147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
    215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
    316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
    464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
    681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};

// Characters of a UTF-8 text: every byte but the continuation bytes.
int width(std::string_view s) {
    int n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

double per_cent(double got, double wanted) { return (got / wanted - 1.0) * 100.0; }

std::string deviation_text(double d) {
    char buf[32];
    double rounded = std::round(d * 100.0) / 100.0;
    if (rounded == 0) rounded = 0;  // no "-0.00"
    std::snprintf(buf, sizeof buf, "%+.2f %%", rounded);
    return buf;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(0, n)), ' '); }

// Label right-aligned to the panel's colon column.
std::string labelled(std::string_view label, const std::string& text) {
    constexpr int colon_column = 17;
    return blanks(colon_column - 1 - width(label)) + std::string(label) + ": " + text;
}

// The value in a column of its own, the deviation right-aligned after it.
std::string row(std::string_view label, const std::string& value, const std::string& deviation) {
    constexpr int value_width = 16, deviation_width = 10;
    return labelled(label, value + blanks(value_width - width(value)) +
                               blanks(deviation_width - width(deviation)) + deviation);
}

}  // namespace

std::optional<Series> series_named(std::string_view name) {
    for (Series s : {Series::E6, Series::E12, Series::E24, Series::E48, Series::E96}) {
        std::string_view n = series_name(s);
        if (name.size() == n.size() && (name[0] == 'E' || name[0] == 'e') &&
            name.substr(1) == n.substr(1)) {
            return s;
        }
    }
    return std::nullopt;
}

std::string_view series_name(Series s) {
    switch (s) {
        case Series::E6: return "E6";
        case Series::E12: return "E12";
        case Series::E24: return "E24";
        case Series::E48: return "E48";
        case Series::E96: return "E96";
    }
    return "";
}

std::span<const int> series_values(Series s) {
    switch (s) {
        case Series::E6: return e6;
        case Series::E12: return e12;
        case Series::E24: return e24;
        case Series::E48: return e48;
        case Series::E96: return e96;
    }
    return {};
}

double StandardValue::value() const { return digits * std::pow(10.0, exponent10); }

StandardValue nearest_standard(double x, Series s) {
    // Measured in log10, the candidates of x's own decade and of both neighbours: at a decade
    // edge floor(log10(x)) may be off by one, and the nearest value may lie across it.
    const double lx = std::log10(x);
    const int decade = static_cast<int>(std::floor(lx));
    std::span<const int> values = series_values(s);
    const int places = values[0] >= 100 ? 2 : 1;  // digits 100 stand for 1.00
    StandardValue best;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int d = decade - 1; d <= decade + 1; ++d) {
        for (int v : values) {
            double distance = std::fabs(lx - (std::log10(double(v)) + (d - places)));
            if (distance < best_distance) {
                best_distance = distance;
                best = {v, d - places};
            }
        }
    }
    return best;
}

std::string format_capacitance(const StandardValue& farads) {
    // The unit that leaves at least one digit before the point, where one exists.
    std::string digits = std::to_string(farads.digits);
    int magnitude = static_cast<int>(digits.size()) - 1 + farads.exponent10;  // of the first digit
    const char* unit;
    int unit_exponent;
    if (magnitude < -9) {
        unit = "pF";
        unit_exponent = -12;
    } else if (magnitude < -6) {
        unit = "nF";
        unit_exponent = -9;
    } else {
        unit = "\u00B5F";
        unit_exponent = -6;
    }
    int shift = farads.exponent10 - unit_exponent;  // the digits times 10^shift in that unit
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
    return number + " " + unit;
}

StandardParts standard_parts(double f_hz, double q, double c1_farads, double c2_farads,
                             double r_ohms, Series s) {
    StandardParts p;
    p.c1 = nearest_standard(c1_farads, s);
    p.c2 = nearest_standard(c2_farads, s);
    const double c1 = p.c1.value(), c2 = p.c2.value();
    const BandFilter made = band_filter_of_parts(r_ohms, c1, c2);
    p.f = made.f0;
    p.q = made.q;
    p.c1_deviation = per_cent(c1, c1_farads);
    p.c2_deviation = per_cent(c2, c2_farads);
    p.f_deviation = per_cent(p.f, f_hz);
    p.q_deviation = per_cent(p.q, q);
    return p;
}

std::string four_digits(double x) {
    if (x == 0 || !std::isfinite(x)) return x == 0 ? "0" : "?";
    // Rounded to four significant digits first, so that 9.9996 becomes 10.00, not 9.9996
    // printed with too few places.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3e", x);
    double rounded = std::strtod(buf, nullptr);
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    int places = std::max(0, 3 - exponent);
    std::snprintf(buf, sizeof buf, "%.*f", places, rounded);
    return buf;
}

std::string frequency_text(double hz) {
    // The unit by the rounded figure, so that 999.96 Hz reads 1.000 kHz, not 1000 Hz.
    const std::string in_hz = four_digits(hz);
    return std::strtod(in_hz.c_str(), nullptr) < 1000 ? in_hz + " Hz" : four_digits(hz / 1000) + " kHz";
}

std::vector<std::string> standard_parts_rows(const StandardParts& p, Series s) {
    std::string heading = "Normwerte " + std::string(series_name(s));
    std::vector<std::string> rows = {
        std::string(16 - heading.size(), ' ') + heading + ":",
        row("C1", format_capacitance(p.c1), deviation_text(p.c1_deviation)),
        row("C2", format_capacitance(p.c2), deviation_text(p.c2_deviation)),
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
        labelled("-3 dB", frequency_text(edges.lower) + " bis " + frequency_text(edges.upper)),
        labelled("Verst\u00E4rkung", four_digits(gain) + " (" + four_digits(decibels(gain)) + " dB)"),
    };
}

}  // namespace calc
