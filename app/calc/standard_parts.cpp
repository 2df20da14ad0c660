#include "standard_parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <double-conversion/double-conversion.h>

#include "extended/big_integer.h"

namespace calc {

using extended::Big;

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

double times_power_of_ten(long long digits, int exponent10) {
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double d = static_cast<double>(digits);
    return exponent10 < 0 ? d / powers[-exponent10] : d * powers[exponent10];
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

double StandardValue::value() const {
    // The nearest double to the decimal value, so that 12 pF is 1.2e-11 exactly as a script
    // would write it: one correctly rounded operation on two exact doubles gives it, while the
    // power of ten is exact (up to 10^22).
    if (exponent10 >= -22 && exponent10 <= 22) return times_power_of_ten(digits, exponent10);
    char text[32];
    std::snprintf(text, sizeof text, "%de%d", digits, exponent10);
    return std::strtod(text, nullptr);
}

namespace {

// log10 of each series value, its decade's digits (10 to 82, or 100 to 976) taken as they are.
std::span<const double> series_logs(Series s) {
    struct Logs {
        std::array<double, 96> v{};
        std::size_t n = 0;
        explicit Logs(std::span<const int> values) : n(values.size()) {
            for (std::size_t i = 0; i < n; ++i) v[i] = std::log10(double(values[i]));
        }
    };
    static const Logs e6(series_values(Series::E6)), e12(series_values(Series::E12)), e24(series_values(Series::E24)),
        e48(series_values(Series::E48)), e96(series_values(Series::E96));
    const Logs* logs = &e12;
    switch (s) {
        case Series::E6: logs = &e6; break;
        case Series::E12: logs = &e12; break;
        case Series::E24: logs = &e24; break;
        case Series::E48: logs = &e48; break;
        case Series::E96: logs = &e96; break;
    }
    return {logs->v.data(), logs->n};
}

// Whether x² > a·b, with x > 0 finite and a·b = product × 10^exponent10, in exact integers:
// x = significand × 2^e, so both sides are integers once the powers of 2 and 5 are moved to
// the side where they multiply.
bool square_above(extended::Real x, std::uint64_t product, int exponent10) {
    const int biased = x.biased_exponent() == 0 ? 1 : x.biased_exponent();
    const int e = biased - extended::Real::exponent_bias - 63;
    Big left(x.significand()), right(product);
    left.multiply(Big(x.significand()));
    if (exponent10 >= 0) {
        right.mul_pow5(exponent10);
    } else {
        left.mul_pow5(-exponent10);
    }
    const int twos = 2 * e - exponent10;  // left's power of 2 over right's
    if (twos >= 0) {
        left.shift_left(twos);
    } else {
        right.shift_left(-twos);
    }
    return compare(left, right) > 0;
}

}  // namespace

StandardValue nearest_standard(extended::Real x, int unit_exponent10, Series s) {
    // The two candidates around x, found in log10 over x's decade and both neighbours (at a
    // decade edge floor(log10(x)) may be off by one); then the decision between them.
    const double lx = std::log10(x.to_double());
    const int decade = static_cast<int>(std::floor(lx));
    std::span<const int> values = series_values(s);
    std::span<const double> logs = series_logs(s);
    const int places = values[0] >= 100 ? 2 : 1;  // digits 100 stand for 1.00
    StandardValue below{values.back(), decade - 2 - places}, above{};
    double log_below = logs.back() + (decade - 2 - places), log_above = 0;
    bool found = false;
    for (int d = decade - 1; d <= decade + 1 && !found; ++d) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double l = logs[i] + (d - places);
            if (l > lx) {
                above = {values[i], d - places};
                log_above = l;
                found = true;
                break;
            }
            below = {values[i], d - places};
            log_below = l;
        }
    }
    // The boundary is √(a·b), the midpoint in log10. Far from it the double's log10 decides
    // safely (its error is some 1e-16); near it, only the exact comparison.
    const double boundary = (log_below + log_above) / 2;
    constexpr double margin = 1e-9;
    bool nearer_above;
    if (lx < boundary - margin || lx > boundary + margin) {
        nearer_above = lx > boundary;
    } else {
        const std::uint64_t product = std::uint64_t(below.digits) * std::uint64_t(above.digits);
        nearer_above = square_above(x, product, below.exponent10 + above.exponent10);
    }
    StandardValue nearest = nearer_above ? above : below;
    nearest.exponent10 += unit_exponent10;
    return nearest;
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

StandardParts standard_parts(extended::Real c1_nf, extended::Real c2_nf, double f_hz, double q,
                             double r_ohms, Series s) {
    constexpr int nanofarads = -9;
    StandardParts p;
    p.c1 = nearest_standard(c1_nf, nanofarads, s);
    p.c2 = nearest_standard(c2_nf, nanofarads, s);
    const double c1 = p.c1.value(), c2 = p.c2.value();
    const BandFilter made = band_filter_of_parts(r_ohms, c1, c2);
    p.f = made.f0;
    p.q = made.q;
    p.c1_deviation = per_cent(c1, c1_nf.to_double() * 1e-9);
    p.c2_deviation = per_cent(c2, c2_nf.to_double() * 1e-9);
    p.f_deviation = per_cent(p.f, f_hz);
    p.q_deviation = per_cent(p.q, q);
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

// Whether digits × 10^exponent10 is a double exactly: its odd part, digits × 5^exponent10
// (or digits / 5^-exponent10 when 5 divides that often), within 2^53.
bool exact_decimal(long long digits, int exponent10) {
    for (int n = exponent10; n < 0; ++n) {
        if (digits % 5 != 0) return false;
        digits /= 5;
    }
    for (int n = 0; n < exponent10; ++n) {
        digits *= 5;
        if (digits >= (1LL << 53)) return false;
    }
    return true;
}

FourDigits round_to_four(double x) {
    using double_conversion::DoubleToStringConverter;
    FourDigits r;
    char buffer[DoubleToStringConverter::kBase10MaximalLength + 1];
    int length = 0;
    DoubleToStringConverter::DoubleToAscii(x, DoubleToStringConverter::PRECISION, 4, buffer,
                                           sizeof buffer, &r.negative, &length, &r.point);
    // Trailing zeros may be left out.
    for (int i = 0; i < length && i < 4; ++i) r.digits[i] = buffer[i];
    // That conversion rounds a tie up; printf, whose figures these were, to the even digit. A
    // tie rounded up to an odd digit is x exactly halfway below: R·10 - 5 in the next place.
    long long four = 0;
    for (char d : r.digits) four = four * 10 + (d - '0');
    const int exponent10 = r.point - 5;
    if (four % 2 == 1 && exponent10 >= -22 && exponent10 <= 22 && exact_decimal(four * 10 - 5, exponent10) &&
        times_power_of_ten(four * 10 - 5, exponent10) == std::fabs(x)) {
        const std::string even = std::to_string(four - 1);
        for (int i = 0; i < 4; ++i) r.digits[i] = even[static_cast<std::size_t>(i)];
    }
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
