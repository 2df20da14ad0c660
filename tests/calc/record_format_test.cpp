// The CSV writer: a field with a comma, a quote or a line break is quoted and its quotes are
// doubled, so that a reader gets the text back as it was. A typed value with a comma reaches
// it from the command line; one with a quote never does, so only this test holds the rule.
#include "app/calc/record_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RecordFormat, CsvQuotesAFieldThatNeedsItAndDoublesItsQuotes) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"300", "300"},
        {"", ""},
        {"8,8kHz", "\"8,8kHz\""},
        {"1\"2", "\"1\"\"2\""},
        {"\"", "\"\"\"\""},
        {"\"\"x\"", "\"\"\"\"\"x\"\"\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
    };
    for (const auto& c : cases) {
        calc::Record record;  // every other field empty
        record.set(calc::Field::fu, c.text);
        std::string row;
        calc::append_csv(row, record);
        const std::size_t before = static_cast<std::size_t>(calc::Field::fu), after = calc::field_count - 1 - before;
        EXPECT_EQ(row, std::string(before, ',') + c.written + std::string(after, ',') + "\n") << c.text;
    }
}

}  // namespace
