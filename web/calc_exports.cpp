// The design tool's answers for JavaScript: what `quorvel --calc` prints, for the page's form
// and for the comparison with the native program under node.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/calc_mode.h"
#include "app/options.h"

namespace {

// The last answer of quorvel_calc, kept for the page to read.
app::Answer last_answer{false, "", 0};

}  // namespace

extern "C" {

// What `quorvel` prints for these arguments (each ended by a line feed, the program's name
// first) when they ask for --calc; the page reads the text with quorvel_calc_text. Gives the
// exit status.
EMSCRIPTEN_KEEPALIVE int quorvel_calc(const char* arguments) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = arguments; *p; ++p) {
        if (*p == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const app::CommandLine command_line = app::parse_command_line(static_cast<int>(words.size()), argv.data());
    if (command_line.request == app::Request::calc)
        last_answer = app::calc_output(command_line);
    else if (command_line.request == app::Request::usage_error)
        last_answer = app::answer(command_line, QUORVEL_VERSION);
    else
        last_answer = {true, "quorvel: die Seite beantwortet nur --calc\n", app::usage_status};
    return last_answer.status;
}

EMSCRIPTEN_KEEPALIVE const char* quorvel_calc_text() { return last_answer.text.c_str(); }
EMSCRIPTEN_KEEPALIVE int quorvel_calc_to_stderr() { return last_answer.to_stderr ? 1 : 0; }

}  // extern "C"
