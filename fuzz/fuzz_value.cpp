// The --calc value reader on any text. A value it reads is the nearest extended real to the
// decimal number the text spells (the host's strtold, exact on glibc with the x87's long double,
// is the witness), with k and M as exact powers of ten; a plain decimal number is always read;
// every message, whatever it quotes, is valid UTF-8 without a byte a terminal would act on.
// The input's first byte chooses the quantity, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/calc/value_argument.h"
#include "app/calc/quoted.h"
#include "check.h"
#include "tests/support/x87.h"

#ifndef QUORVEL_HAVE_X87
#error "fuzz_value needs the x87's long double as its witness"
#endif

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The number the text begins with, as strtold reads it: sign, digits, '.' for either decimal
// sign, and the prefix's power of ten; `plain` when nothing follows the number.
struct Spelled {
    std::string text;
    bool has_digits = false;
    bool plain = false;
};

Spelled spelled(std::string_view typed) {
    Spelled out;
    std::string_view s = trimmed(typed);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.text += s[i++];
    for (; i < s.size() && is_digit(s[i]); ++i, out.has_digits = true) out.text += s[i];
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        out.text += '.';
        for (++i; i < s.size() && is_digit(s[i]); ++i, out.has_digits = true) out.text += s[i];
    }
    if (!out.has_digits) return out;
    out.plain = i == s.size();
    std::string_view rest = trimmed(s.substr(i));
    if (!rest.empty() && (rest[0] == 'k' || rest[0] == 'K')) out.text += "e3";
    if (!rest.empty() && rest[0] == 'M') out.text += "e6";
    return out;
}

// Valid UTF-8 that a terminal only shows: no C0, DEL, C1 (as a byte or as UTF-8) and no
// bidirectional control.
bool only_shown(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = app::quoting::printable_sequence(s.substr(i));
        if (n == 0) return false;
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (n == 1 && (b < 0x20 || b == 0x7F)) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const calc::Quantity quantity = data[0] & 1 ? calc::Quantity::resistance : calc::Quantity::frequency;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string error;
    const std::optional<extended::Real> v = calc::parse_value(text, quantity, error);
    const Spelled s = spelled(text);
    if (v) {
        CHECK(s.has_digits);
        const extended::Real witness = x87::from_hardware(std::strtold(s.text.c_str(), nullptr));
        CHECK(v->bytes() == witness.bytes());
    } else {
        CHECK(!s.plain);
        CHECK(!error.empty() && only_shown(error));
    }

    std::string message;
    const std::optional<extended::Real> argument = calc::parse_argument("FU", text, quantity, message);
    CHECK(!argument || (v && argument->bytes() == v->bytes()));
    if (!argument) CHECK(only_shown(message) && message.find('\n') == std::string::npos);
    return 0;
}
