// The three values of `quorvel --calc FU FO R` as typed: a decimal number with '.' or ',' as
// the decimal sign, an optional prefix k (also K, as the screen writes it) or M and an optional
// unit, Hz for the two frequencies, Ohm or Ω for R. Exponents (1e3) are refused: with the
// prefixes they are never needed, and "e" beside units reads too easily as a typing error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "extended/extended.h"

namespace calc {

enum class Quantity {
    frequency,
    resistance
};

// The nearest extended real to the typed value (prefix applied exactly), or nullopt with
// `error` saying, in one line without the argument itself, what is wrong.
std::optional<extended::Real> parse_value(std::string_view text, Quantity quantity,
                                          std::string& error);

// One argument of --calc, named FU, FO or R in messages: the value when it is one and within
// the key bounds (app/key_bounds.h), else nullopt and the message `NAME "TEXT": what is wrong`
// (TEXT quoted by app::quoted, control bytes escaped), for the caller to put its prefix to.
std::optional<extended::Real> parse_argument(std::string_view name, std::string_view text,
                                             Quantity quantity, std::string& message);

}  // namespace calc
