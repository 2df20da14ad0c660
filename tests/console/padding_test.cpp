// Delays taken out of a terminal description's strings, as ncurses' tputs would read them.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal_description.h"

namespace {

TEST(StripPadding, EveryDelayTputsWouldMakeAndNothingElse) {
    struct Case {
        const char* capability;
        const char* sent;
    } cases[] = {
        {"\x1b[%i%p1%d;%p2%dH$<3600000/>", "\x1b[%i%p1%d;%p2%dH"},
        {"$<5>\x1b[K", "\x1b[K"},
        {"a$<2.5*>b$<20/*>c", "abc"},
        {"$<.5>", ""},
        {"$<1.25>x", "x"},  // one decimal counts, the rest are skipped
        // tputs takes the character after the number for the '>', whatever it is
        {"$<5x>y", ">y"},
        // not delays: a '$' alone, no number, no '>' at all
        {"$", "$"},
        {"a$b", "a$b"},
        {"$<x>", "$<x>"},
        {"$<5", "$<5"},
        {"$<", "$<"},
        // a '$' takes the character after it along, so "$$<5>" sends "$$<5>" as text
        {"$$<5>", "$$<5>"},
        // one delay taken out makes the next: taken out too
        {"$<$<5>1>", ""},
        {"$<$<$<5>1>2>z", "z"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.capability)));
        std::string s = c.capability;
        console::strip_padding(s.data());
        EXPECT_EQ(std::string(s.c_str()), c.sent);
    }
}

}  // namespace
