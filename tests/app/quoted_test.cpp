// Typed text in messages: each kind of byte a terminal would act on, and the UTF-8 it shows.
#include "app/calc/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quoted, SpellsOutWhatATerminalWouldActOn) {
    struct Case {
        std::string typed;
        std::string shown;  // without the surrounding quotes
    };
    // clang-format off
    const Case cases[] = {
        {"", ""},
        {"10kHz", "10kHz"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        // C0 controls: the C escapes by letter, the rest in octal, DEL too
        {"\t\n\r\a\b\v\f", "\\t\\n\\r\\a\\b\\v\\f"},
        {"\033]0;title\a", "\\033]0;title\\a"},
        {"\033[2J", "\\033[2J"},
        {std::string("a\0b", 3), "a\\000b"},
        {"\x01\x1f\x7f", "\\001\\037\\177"},
        // bytes that are no UTF-8, each in hex
        {"\x9b" "2J", "\\x9b2J"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc3", "\\xc3"},                      // cut short
        {"\xc3(", "\\xc3("},                    // a continuation missing
        {"\xc0\xaf", "\\xc0\\xaf"},             // overlong '/'
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},    // overlong, three bytes
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},    // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        // C1 controls are obeyed by UTF-8 terminals as well: CSI, and the string terminator
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"\xc2\x9c", "\\xc2\\x9c"},
        // the bidirectional embeddings, overrides and isolates reorder what follows them
        {"\xe2\x80\xaa", "\\xe2\\x80\\xaa"},  // U+202A, left-to-right embedding
        {"ab\xe2\x80\xae" "cd", "ab\\xe2\\x80\\xae" "cd"},  // U+202E, right-to-left override
        {"\xe2\x81\xa6", "\\xe2\\x81\\xa6"},  // U+2066, left-to-right isolate
        {"\xe2\x81\xa9", "\\xe2\\x81\\xa9"},  // U+2069, pop directional isolate
        // and their neighbours are text
        {"\xe2\x80\xa9\xe2\x80\xaf", "\xe2\x80\xa9\xe2\x80\xaf"},  // U+2029, U+202F
        {"\xe2\x81\xa5\xe2\x81\xaa", "\xe2\x81\xa5\xe2\x81\xaa"},  // U+2065, U+206A
        // printable UTF-8 stays, of every length
        {"G\xc3\xbcte", "G\xc3\xbcte"},
        {"\xc2\xa0", "\xc2\xa0"},              // no-break space, the first after the C1 range
        {"15k\xce\xa9", "15k\xce\xa9"},
        {"\xe2\x84\xa6", "\xe2\x84\xa6"},
        {"\xf0\x9f\x8e\x9b", "\xf0\x9f\x8e\x9b"},
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},  // U+10FFFF, the last
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        EXPECT_EQ(app::quoted(c.typed), "\"" + c.shown + "\"");
    }
}

}  // namespace
