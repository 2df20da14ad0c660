// The command line: each argument list against where the answer goes, its first line and the
// exit status.
#include "app/calc_mode.h"
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::string> args;  // after the program name
    bool starts_screens;
    bool to_stderr;
    std::string first_line;
    int status;
};

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
    return s.empty() ? "(none)" : s;
}

app::CommandLine parse(const std::vector<std::string>& args) {
    // getopt_long may reorder argv, so it gets copies it can write to.
    std::vector<std::string> words{"quorvel"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return app::parse_command_line(static_cast<int>(words.size()), argv.data());
}

const char* const help_line = "Usage: quorvel [OPTION]";
const char* const version_line = "quorvel 9.8.7";

TEST(CommandLine, EachArgumentListGetsItsAnswer) {
    const Case cases[] = {
        {{}, true, false, "", 0},
        {{"--"}, true, false, "", 0},
        {{"-h"}, false, false, help_line, 0},
        {{"--help"}, false, false, help_line, 0},
        {{"--he"}, false, false, help_line, 0},
        {{"-V"}, false, false, version_line, 0},
        {{"--version"}, false, false, version_line, 0},
        {{"--help", "--version"}, false, false, help_line, 0},
        {{"--version", "--help"}, false, false, version_line, 0},
        {{"-Vh"}, false, false, version_line, 0},
        {{"-hV"}, false, false, help_line, 0},
        {{"--", "--help"}, false, true, "quorvel: extra argument \"--help\" (see quorvel --help)", 2},
        {{"--colour"}, false, true, "quorvel: unknown option \"--colour\" (see quorvel --help)", 2},
        {{"--colour=red"}, false, true, "quorvel: unknown option \"--colour\" (see quorvel --help)", 2},
        {{"-x"}, false, true, "quorvel: unknown option \"-x\" (see quorvel --help)", 2},
        {{"-xh"}, false, true, "quorvel: unknown option \"-x\" (see quorvel --help)", 2},
        {{"--help=all"}, false, true, "quorvel: the option \"--help\" takes no value (see quorvel --help)", 2},
        {{"fu"}, false, true, "quorvel: extra argument \"fu\" (see quorvel --help)", 2},
        {{"-"}, false, true, "quorvel: extra argument \"-\" (see quorvel --help)", 2},
        // Options may follow other words, as with GNU tools; the first request still decides.
        {{"fu", "--version"}, false, false, version_line, 0},
        {{"--colour", "--help"}, false, true, "quorvel: unknown option \"--colour\" (see quorvel --help)", 2},
        {{"--help", "--colour"}, false, false, help_line, 0},
        // --calc takes three values, anywhere among the options; --series only with it.
        {{"-c", "10k", "8.8k", "15k"}, false, false, "      Ergebnisse:", 0},
        {{"10k", "--calc", "8.8k", "--series", "E24", "15k"}, false, false, "      Ergebnisse:", 0},
        {{"--calc", "10k", "--", "-5", "15k"}, false, true, "quorvel: FO \"-5\": negative values are not allowed (10 to 500000 Hz)", 2},
        {{"--calc"}, false, true, "quorvel: --calc needs exactly three values: FU FO R, or - (see quorvel --help)", 2},
        {{"--calc=10k"}, false, true, "quorvel: the option \"--calc\" takes no value (see quorvel --help)", 2},
        {{"-c", "10k", "8.8k", "15k", "--series"}, false, true, "quorvel: the option \"--series\" needs a value (see quorvel --help)", 2},
        {{"--series", "E6"}, false, true, "quorvel: the option \"--series\" goes only with --calc (see quorvel --help)", 2},
        // --spice turns the answer into a deck, and needs --calc as well.
        {{"-c", "10k", "8.8k", "15k", "--spice"}, false, false, "Quorvel bridged-T band filter, 8800 Hz to 10000 Hz, R 15000 Ohm", 0},
        {{"--spice", "-c", "10k", "8.8k", "15k", "--series", "E6"}, false, false, "Quorvel bridged-T band filter, 8800 Hz to 10000 Hz, R 15000 Ohm", 0},
        {{"--spice"}, false, true, "quorvel: the option \"--spice\" goes only with --calc (see quorvel --help)", 2},
        {{"--spice=yes", "-c", "10k", "8.8k", "15k"}, false, true, "quorvel: the option \"--spice\" takes no value (see quorvel --help)", 2},
        {{"-c", "10k", "8.8k", "15k", "--help"}, false, false, help_line, 0},
        // --help and --version answer whatever else is given, as long as nothing wrong comes first.
        {{"--version", "extra"}, false, false, version_line, 0},
        {{"--help", "extra", "words"}, false, false, help_line, 0},
        {{"-V", "-300"}, false, false, version_line, 0},
        // A negative number is a value, never a cluster of short options.
        {{"-c", "-300", "3.4k", "10k"}, false, true, "quorvel: FU \"-300\": negative values are not allowed (10 to 500000 Hz)", 2},
        {{"-300", "-c", "3.4k", "10k"}, false, true, "quorvel: FU \"-300\": negative values are not allowed (10 to 500000 Hz)", 2},
        {{"--calc", "300", "-3.4k", "10k"}, false, true, "quorvel: FO \"-3.4k\": negative values are not allowed (10 to 500000 Hz)", 2},
        {{"--calc", "300", "3.4k", "-,5M"}, false, true, "quorvel: R \"-,5M\": negative values are not allowed (10 to 1000000 Ohm)", 2},
        {{"-5"}, false, true, "quorvel: extra argument \"-5\" (see quorvel --help)", 2},
        {{"-k5"}, false, true, "quorvel: unknown option \"-k\" (see quorvel --help)", 2},
        // What the user typed is quoted with the bytes a terminal would act on spelled out.
        {{"--x\033]0;x\a"}, false, true, "quorvel: unknown option \"--x\\033]0;x\\a\" (see quorvel --help)", 2},
        {{"-\033"}, false, true, "quorvel: unknown option \"-\\033\" (see quorvel --help)", 2},
        {{"fu\x9b"}, false, true, "quorvel: extra argument \"fu\\x9b\" (see quorvel --help)", 2},
        {{"-c", "1k", "2k", "3k", "--series", "E\033[2J"}, false, true, "quorvel: --series \"E\\033[2J\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)", 2},
        // What was typed fills a blank of the message, and is never taken for one.
        {{"-c", "1k", "2k", "3k", "--series", "%s%s"}, false, true, "quorvel: --series \"%s%s\": allowed are E6, E12, E24, E48, E96 (see quorvel --help)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        app::CommandLine command_line = parse(c.args);
        EXPECT_EQ(command_line.request == app::Request::screens, c.starts_screens);
        if (c.starts_screens) continue;
        // A calc request is run as main runs it; the others are answered.
        app::Answer a = command_line.request == app::Request::calc ? app::calc_output(command_line)
                                                                   : app::answer(command_line, "9.8.7");
        EXPECT_EQ(a.to_stderr, c.to_stderr);
        EXPECT_EQ(a.text.substr(0, a.text.find('\n')), c.first_line);
        EXPECT_EQ(a.status, c.status);
        ASSERT_FALSE(a.text.empty());
        EXPECT_EQ(a.text.back(), '\n');
        // A mistake gets exactly one line.
        if (c.to_stderr) {
            EXPECT_EQ(a.text.find('\n'), a.text.size() - 1);
        }
    }
}

TEST(CommandLine, WordsAfterTheOptionsAreKeptInOrder) {
    // Nothing takes them yet, but the error names the first of them.
    app::CommandLine c = parse({"a", "--", "-b", "c"});
    EXPECT_EQ(c.operands, (std::vector<std::string>{"a", "-b", "c"}));
    EXPECT_EQ(c.request, app::Request::usage_error);
    EXPECT_NE(c.error.find("\"a\""), std::string::npos);
}

TEST(CommandLine, CalcKeepsItsValuesAndSeries) {
    app::CommandLine c = parse({"--series=e96", "1k", "-c", "2k", "3k"});
    EXPECT_EQ(c.request, app::Request::calc);
    EXPECT_EQ(c.operands, (std::vector<std::string>{"1k", "2k", "3k"}));
    EXPECT_EQ(c.series, "e96");
}

// A lone "-" (standard input) is an operand like any other, with options after it too: the C
// libraries' getopt_long differ there (musl's, as the web build's, stops at it).
TEST(CommandLine, OptionsAfterTheStandardInputOperand) {
    app::CommandLine c = parse({"-c", "-", "--format", "csv", "--series", "E24"});
    EXPECT_EQ(c.request, app::Request::calc);
    EXPECT_EQ(c.operands, (std::vector<std::string>{"-"}));
    EXPECT_EQ(c.format, app::Format::csv);
    EXPECT_EQ(c.series, "E24");
}

}  // namespace
