// --help and both manual pages name the same options and the same exit statuses.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/options.h"
#include "support/bytes.h"

namespace {

using Names = std::vector<std::string>;

using support::lines_of;

std::string help_text() {
    app::CommandLine c;
    c.request = app::Request::help;
    return app::answer(c, "0").text;
}

// The block of the usage text below `heading`, up to the next empty line.
std::vector<std::string> help_block(const std::string& heading) {
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& line : lines_of(help_text())) {
        // The order of the three tests matters: the heading is tested last, so it stays out of the
        // block, and an empty line counts only once the heading has been passed. A heading that
        // never appears gives an empty block.
        if (in && line.empty()) break;
        if (in) block.push_back(line);
        if (line == heading) in = true;
    }
    return block;
}

Names help_options() {
    // The separator after a name is only looked at, not consumed, so in "-h --help" the one space
    // both ends the first match and opens the second. The last alternative takes a bare "--".
    static const std::regex option(R"((?:^|[ ,])(--?[A-Za-z][A-Za-z-]*|--)(?=[ ,]))");
    Names names;
    for (const std::string& line : help_block("Options:"))
        for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m)
            names.push_back((*m)[1]);
    return names;
}

Names help_statuses() {
    // Exactly two spaces before the number: a continuation line indented further gives no status.
    // "  128+n " yields "128+n".
    static const std::regex status(R"(^  ([0-9]+(?:\+n)?) )");
    Names names;
    std::smatch m;
    for (const std::string& line : help_block("Exit status:"))
        if (std::regex_search(line, m, status)) names.push_back(m[1]);
    return names;
}

// The tags (the line after each .TP) of the manual page's section `section`, with the roff
// escapes for minus signs and fonts taken out.
std::vector<std::string> manual_tags(const std::string& page, const std::string& section) {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/" + page);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; an unreadable page
    // then gives no tags.
    EXPECT_TRUE(in) << page;
    std::vector<std::string> tags;
    bool in_section = false, tag_next = false;
    for (std::string line; std::getline(in, line);) {
        // Every .SH line sets this anew, so the next heading ends the section.
        if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH " + section;
        if (!in_section) continue;
        if (tag_next) {
            line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
            tags.push_back(std::regex_replace(line, std::regex(R"(\\-)"), "-"));
        }
        // Set after the tag is taken, so the tag's own line clears it again.
        tag_next = line == ".TP";
    }
    return tags;
}

Names manual_options(const std::string& page, const std::string& section) {
    // Unlike in the help text, a name may end the line here, but a comma directly after it
    // prevents the match.
    static const std::regex option(R"((?:^| )(--?[A-Za-z][A-Za-z-]*|--)(?=[ ]|$))");
    Names names;
    for (const std::string& tag : manual_tags(page, section))
        for (std::sregex_iterator m(tag.begin(), tag.end(), option), end; m != end; ++m)
            names.push_back((*m)[1]);
    return names;
}

Names manual_statuses(const std::string& page, const std::string& section) {
    Names names;
    // ".B 0" gives "0"; without a space, npos + 1 wraps to 0 and the whole tag is kept.
    for (const std::string& tag : manual_tags(page, section))
        names.push_back(tag.substr(tag.find(' ') + 1));
    return names;
}

TEST(HelpAndManual, NameTheSameOptionsAndExitStatuses) {
    // Vectors compare element by element, so order and repeats count too.
    const Names options{"-h", "--help", "-V", "--version", "-c",
                        "--calc", "--series", "--r-series", "--keep-r", "--swing",
                        "--c-tolerance", "--r-tolerance", "--within", "--monte-carlo", "--format",
                        "--spice", "--gbw", "--plot", "--"};
    const Names statuses{"0", "1", "2", "3", "128+n"};
    EXPECT_EQ(help_options(), options);
    EXPECT_EQ(help_statuses(), statuses);
    EXPECT_EQ(manual_options("doc/quorvel.1", "OPTIONS"), options);
    EXPECT_EQ(manual_statuses("doc/quorvel.1", "EXIT STATUS"), statuses);
    EXPECT_EQ(manual_options("doc/de/quorvel.1", "OPTIONEN"), options);
    EXPECT_EQ(manual_statuses("doc/de/quorvel.1", "EXIT-STATUS"), statuses);
}

}  // namespace
