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
        calc::FieldValue row[3];  // the text between two empty fields
        row[1].set(c.text);
        std::string out;
        calc::append_csv(out, row);
        EXPECT_EQ(out, "," + std::string(c.written) + ",\n") << c.text;
    }
}

}  // namespace
