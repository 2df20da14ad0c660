/*
 * Checks that parse_argument turns argument text with an optional unit into an extended::Real, or
 * refuses it with an exact message. Two tables drive the first two tests: accepted texts are
 * paired with a decimal value that from_decimal converts independently, refused ones with the
 * complete message expected. Values are compared without any tolerance, so a last-bit rounding
 * difference fails. The last test feeds texts of about a hundred thousand digits through the same
 * call.
 */
#include "app/calc/value_argument.h"

#include "extended/decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using calc::parse_argument;
using calc::Quantity;
using extended::from_decimal;

namespace {

constexpr Quantity hz = Quantity::frequency;
constexpr Quantity ohm = Quantity::resistance;

// The expected value is held in decimal, since a double literal would bring its own rounding:
// 1010.9 has no exact binary form, so it is given as 10109 times 10^-1. Likewise "3.4k" is 34
// times 10^2, which is 3400.
struct Accepted {
    const char* text;
    Quantity quantity;
    const char* digits;  // the value meant, as digits times 10^exponent10
    int exponent10;
};

// The name is handed to the parser and comes back at the front of the message. The message is
// matched in full, so a change to the wording, the limits or the list of units has to be made here
// too.
struct Refused {
    const char* name;
    const char* text;
    Quantity quantity;
    const char* message;
};

}  // namespace

TEST(ValueArgument, Accepted) {
    const Accepted cases[] = {
        {"10000", hz, "10000", 0},
        {"3.4k", hz, "34", 2},
        {"3,4k", hz, "34", 2},
        {"3,4kHz", hz, "34", 2},
        {"3.4 kHz", hz, "34", 2},
        {"9.400Khz", hz, "94", 2},  // as the screen shows it
        {"300Hz", hz, "300", 0},
        {"300 hz", hz, "300", 0},
        {" 8800 ", hz, "8800", 0},
        {"+10", hz, "10", 0},
        {".5k", hz, "5", 2},
        {"12.", hz, "12", 0},
        {"1010.9", hz, "10109", -1},
        {"0.0000101M", hz, "101", -1},  // exactly 10.1 Hz, not 0.0000101 read first and scaled
        {"0.1MHz", hz, "1", 5},
        // just inside the bounds
        {"10", hz, "10", 0},
        {"500000", hz, "500000", 0},
        {"500k", hz, "500", 3},
        {"9.99999999999999999999999", hz, "10", 0},  // rounds to 10
        {"10", ohm, "10", 0},
        {"1M", ohm, "1", 6},
        {"1000kOhm", ohm, "1", 6},
        {"15k", ohm, "15", 3},
        {"15kohm", ohm, "15", 3},
        {"15 Kohm", ohm, "15", 3},
        {"4,7k\u03A9", ohm, "47", 2},
        {"4.7 k\u2126", ohm, "47", 2},
        {"1 M\u03A9", ohm, "1", 6},
        {"220\u03A9", ohm, "220", 0},
    };
    for (const auto& c : cases) {
        std::string message;
        // The name is "FU" for the resistance rows as well. "1M" still passes there, although 1
        // MHz is refused as a frequency, so units and limits must follow the quantity and not the
        // name.
        std::optional<extended::Real> v = parse_argument("FU", c.text, c.quantity, message);
        // Ends the test at the first refused row, because the next line dereferences the optional.
        ASSERT_TRUE(v.has_value()) << c.text << ": " << message;
        EXPECT_EQ(*v, from_decimal(false, c.digits, c.exponent10)) << c.text;
        EXPECT_EQ(message, "") << c.text;
    }
}

// Some rows fix which complaint wins: "-0" and "-100" are reported as negative, not as out of
// range, and "1e3" as an exponent, not as an unknown unit. The literal "1\x9b" "2J" is split
// because a hex escape would otherwise take in the 2. In the last row 39 letters precede a
// two-byte character, so it is kept whole and 41 bytes are shown.
TEST(ValueArgument, Refused) {
    // clang-format off
    const Refused cases[] = {
        {"FU", "", hz, "FU \"\": no value"},
        {"FO", "  ", hz, "FO \"  \": no value"},
        {"FU", "abc", hz, "FU \"abc\": not a number"},
        {"FU", ".", hz, "FU \".\": not a number"},
        {"FU", "kHz", hz, "FU \"kHz\": not a number"},
        {"FU", "1e3", hz, "FU \"1e3\": no exponents, please write such as 1000 or 1k"},
        {"R", "1E+3", ohm, "R \"1E+3\": no exponents, please write such as 1000 or 1k"},
        {"FU", "1.2.3", hz, "FU \"1.2.3\": not a valid number"},
        {"FU", "1,2.3", hz, "FU \"1,2.3\": not a valid number"},
        {"FU", "1 000", hz, "FU \"1 000\": not a valid number"},
        {"FU", "12abc", hz, "FU \"12abc\": unknown unit \"abc\" (allowed: Hz, kHz, MHz)"},
        {"FU", "10mHz", hz, "FU \"10mHz\": unknown unit \"mHz\" (allowed: Hz, kHz, MHz)"},
        {"FU", "10kk", hz, "FU \"10kk\": unknown unit \"kk\" (allowed: Hz, kHz, MHz)"},
        {"FO", "10kOhm", hz, "FO \"10kOhm\": kOhm is not a frequency (allowed: Hz, kHz, MHz)"},
        {"R", "15kHz", ohm, "R \"15kHz\": kHz is not a resistance (allowed: Ohm, kOhm, MOhm, \u03A9, k\u03A9, M\u03A9)"},
        // what a terminal would act on is spelled out
        {"R", "15x\t", ohm, "R \"15x\\t\": unknown unit \"x\" (allowed: Ohm, kOhm, MOhm, \u03A9, k\u03A9, M\u03A9)"},
        {"R", "15\nk", ohm, "R \"15\\nk\": unknown unit \"\\nk\" (allowed: Ohm, kOhm, MOhm, \u03A9, k\u03A9, M\u03A9)"},
        {"FU", "\033]0;x\a", hz, "FU \"\\033]0;x\\a\": not a number"},
        {"FU", "1\x9b" "2J", hz, "FU \"1\\x9b2J\": unknown unit \"\\x9b2J\" (allowed: Hz, kHz, MHz)"},
        // just outside the bounds
        {"FU", "9.999", hz, "FU \"9.999\": must lie between 10 and 500000 Hz"},
        {"FU", "9.9999999999999999", hz, "FU \"9.9999999999999999\": must lie between 10 and 500000 Hz"},
        {"FO", "500000.001", hz, "FO \"500000.001\": must lie between 10 and 500000 Hz"},
        {"FO", "500.001k", hz, "FO \"500.001k\": must lie between 10 and 500000 Hz"},
        {"FO", "1MHz", hz, "FO \"1MHz\": must lie between 10 and 500000 Hz"},
        {"FU", "0", hz, "FU \"0\": must lie between 10 and 500000 Hz"},
        {"FU", "-100", hz, "FU \"-100\": negative values are not allowed (10 to 500000 Hz)"},
        {"FO", "-3,4k", hz, "FO \"-3,4k\": negative values are not allowed (10 to 500000 Hz)"},
        {"R", "9,99", ohm, "R \"9,99\": must lie between 10 and 1000000 Ohm"},
        {"R", "1000000.001", ohm, "R \"1000000.001\": must lie between 10 and 1000000 Ohm"},
        {"R", "1.000001M", ohm, "R \"1.000001M\": must lie between 10 and 1000000 Ohm"},
        {"R", "-0", ohm, "R \"-0\": negative values are not allowed (10 to 1000000 Ohm)"},
        // a long argument shown by its first 40 bytes, not cut within a character
        {"FU", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", hz,
         "FU \"abcdefghijklmnopqrstuvwxyzabcdefghijklmn\u2026\": not a number"},
        {"FU", "abcdefghijklmnopqrstuvwxyzabcdefghijklm\u00E4\u00E4\u00E4", hz,
         "FU \"abcdefghijklmnopqrstuvwxyzabcdefghijklm\u00E4\u2026\": not a number"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A new string for each row, so text left from the row before cannot match by accident.
        std::string message;
        EXPECT_FALSE(parse_argument(c.name, c.text, c.quantity, message).has_value()) << c.text;
        EXPECT_EQ(message, c.message);
    }
}

TEST(ValueArgument, ManyDigitsAreReadInFull) {
    // A hundred thousand digits after a 9 still round to 10, one more 1 at the end does not
    // round away a value of exactly 10 plus a tiny part either.
    std::string nines = "9." + std::string(100000, '9');
    std::string message;
    // The text is below 10 by 10^-100000, yet it is accepted, so the lower limit has to be applied
    // to the rounded value.
    auto v = parse_argument("FU", nines, hz, message);
    ASSERT_TRUE(v.has_value()) << message;
    EXPECT_EQ(*v, from_decimal(false, "10", 0));
    std::string above = "10." + std::string(100000, '0') + "1k";
    // The final 1 stands at decimal place 100001, so after the k it adds only 10^-99998 to 10000
    // and rounding drops it.
    v = parse_argument("FU", above, hz, message);
    ASSERT_TRUE(v.has_value()) << message;
    EXPECT_EQ(*v, from_decimal(false, "10", 3));
}
