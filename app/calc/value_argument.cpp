/*
 * Reads a typed quantity in one pass from left to right: sign, digits around a decimal sign, then
 * a suffix split into prefix and unit. Digits are gathered as text while decimal places and prefix
 * only move a power of ten, so the conversion to an extended real happens once, at the end.
 * parse_argument builds on parse_value, adds the range check and puts the name and the quoted text
 * before whichever error arose. Both leave their string argument untouched on success.
 */
#include "value_argument.h"

#include <cctype>

#include "app/calc/key_bounds.h"
#include "app/calc/quoted.h"
#include "extended/decimal.h"
#include "messages/messages.h"

namespace calc {

using messages::filled;
using messages::translated;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for a negative char, which a UTF-8 byte is where char is signed;
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Greek capital omega and the ohm sign look the same; either may come from a keyboard.
bool is_ohm(std::string_view unit) {
    // Only the word ignores case; the two signs must match byte for byte, so a small omega is
    // refused.
    return equals_ignoring_case(unit, "Ohm") || unit == "\u03A9" || unit == "\u2126";
}

bool is_hertz(std::string_view unit) { return equals_ignoring_case(unit, "Hz"); }

constexpr const char* hertz_units = "(allowed: Hz, kHz, MHz)";
constexpr const char* ohm_units = "(allowed: Ohm, kOhm, MOhm, \u03A9, k\u03A9, M\u03A9)";

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The typed text quoted for a message; a long one (a line of a megabyte from standard input)
// by its first 40 bytes, not cut within a character, and an ellipsis.
std::string shown(std::string_view typed) {
    constexpr std::size_t longest = 40;
    if (typed.size() <= longest) return app::quoted(typed);
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves right to the next
    // start: with a two-byte character at bytes 39 and 40 it goes from 40 to 41.
    std::size_t cut = longest;
    while (cut < typed.size() && (static_cast<unsigned char>(typed[cut]) & 0xC0) == 0x80) ++cut;
    std::string out = app::quoted(typed.substr(0, cut));
    // Goes in before the last byte, the closing quote. Nothing is added when the cut reached the
    // end, as no text was dropped.
    if (cut < typed.size()) out.insert(out.size() - 1, "\u2026");
    return out;
}

}  // namespace

std::optional<extended::Real> parse_value(std::string_view text, Quantity quantity,
                                          std::string& error) {
    std::string_view s = trim_blanks(text);
    if (s.empty()) {
        error = translated("no value");
        return std::nullopt;
    }
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';

    std::string digits;
    int exponent10 = 0;
    std::size_t digits_seen = 0;
    for (; i < s.size() && is_digit(s[i]); ++i, ++digits_seen) digits += s[i];
    // Either sign is the decimal sign, never a thousands separator: "1.000" is one, and "1.000,5"
    // is refused below for its second sign.
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        for (++i; i < s.size() && is_digit(s[i]); ++i, ++digits_seen) {
            digits += s[i];
            --exponent10;
        }
    }
    // Digits on one side are enough: "5." and ".5" pass, "." and "+-5" do not.
    if (digits_seen == 0) {
        error = translated("not a number");
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E') && i + 1 < s.size() &&
        (is_digit(s[i + 1]) || s[i + 1] == '+' || s[i + 1] == '-')) {
        error = translated("no exponents, please write such as 1000 or 1k");
        return std::nullopt;
    }

    std::string_view suffix = trim_blanks(s.substr(i));
    if (!suffix.empty() && (is_digit(suffix[0]) || suffix[0] == '.' || suffix[0] == ',' ||
                            suffix[0] == '+' || suffix[0] == '-')) {
        error = translated("not a valid number");
        return std::nullopt;
    }
    std::string_view unit = suffix;
    // A small m is no prefix, so "5 mhz" is refused although "5 khz" passes. No blank may follow
    // the prefix: "5 k Hz" leaves " Hz", an unknown unit.
    if (!unit.empty() && (unit[0] == 'k' || unit[0] == 'K')) {
        exponent10 += 3;
        unit.remove_prefix(1);
    } else if (!unit.empty() && unit[0] == 'M') {
        exponent10 += 6;
        unit.remove_prefix(1);
    }
    const bool frequency = quantity == Quantity::frequency;
    if (!unit.empty() && !(frequency ? is_hertz(unit) : is_ohm(unit))) {
        if (frequency && is_ohm(unit)) {
            error = filled(translated("%s is not a frequency %s"), {suffix, translated(hertz_units)});
        } else if (!frequency && is_hertz(unit)) {
            error = filled(translated("%s is not a resistance %s"), {suffix, translated(ohm_units)});
        } else {
            // Unlike the recognised units above, this suffix can be of any length, so it goes
            // through shown.
            error = filled(translated("unknown unit %s %s"),
                           {shown(suffix), translated(frequency ? hertz_units : ohm_units)});
        }
        return std::nullopt;
    }
    // "12.5k" arrives here as digits "125" and exponent10 −1 + 3 = 2, that is 12500.
    return extended::from_decimal(negative, digits, exponent10);
}

std::optional<extended::Real> parse_argument(std::string_view name, std::string_view text,
                                             Quantity quantity, std::string& message) {
    std::string error;
    std::optional<extended::Real> v = parse_value(text, quantity, error);
    if (v) {
        const bool frequency = quantity == Quantity::frequency;
        // Each bound is a whole number, which the extended real holds exactly.
        const float highest = frequency ? app::highest_frequency : app::highest_resistance;
        const char* unit = frequency ? " Hz" : " Ohm";
        if (v->negative()) {
            error = filled(translated("negative values are not allowed (%s)"), {app::range_text(highest, unit)});
            // Both bounds themselves are allowed. Resetting v is what makes the message below
            // appear.
            v.reset();
        } else if (*v < extended::Real::from_float(app::lowest_value) || extended::Real::from_float(highest) < *v) {
            error = filled(translated("must lie between %s and %s%s"),
                           {app::bound_text(app::lowest_value), app::bound_text(highest), unit});
            v.reset();
        }
    }
    if (!v) message = std::string(name) + " " + shown(text) + ": " + error;
    return v;
}

}  // namespace calc
