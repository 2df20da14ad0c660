#include "terminal_description.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

// Last: term.h defines the capabilities' names (lines, columns, bell …) as macros.
#include <curses.h>
#include <term.h>

namespace console {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One pass of tputs' own reading over `s`: what it would send stays, the delays go. Whether
// one went.
bool strip_once(char* s) {
    char* out = s;
    const char* in = s;
    bool dropped = false;
    while (*in) {
        if (in[0] != '$') {
            *out++ = *in++;
        } else if (in[1] != '<') {
            // tputs sends a '$' and the character after it as they are.
            *out++ = *in++;
            if (*in) *out++ = *in++;
        } else if (const char* delay = in + 2; (!is_digit(*delay) && *delay != '.') || !std::strchr(delay, '>')) {
            *out++ = *in++;
            *out++ = *in++;
        } else {
            while (is_digit(*delay)) ++delay;
            if (*delay == '.')
                for (++delay; is_digit(*delay);) ++delay;
            while (*delay == '*' || *delay == '/') ++delay;
            // The closing '>': tputs skips whatever character stands there.
            if (*delay) ++delay;
            in = delay;
            dropped = true;
        }
    }
    *out = '\0';
    return dropped;
}

// The capability `name` of the current terminal, as ncurses itself keeps it; nullptr where it
// has none.
char* own_string(const char* name) {
    char* s = tigetstr(name);
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

}  // namespace

std::optional<std::string> unreadable_description(const char* term) {
    // ncurses reads no file for a name like these.
    if (!term || !*term || std::strchr(term, '/') || std::strcmp(term, ".") == 0 || std::strcmp(term, "..") == 0)
        return std::nullopt;
    std::vector<std::string> dirs;
    if (const char* dir = std::getenv("TERMINFO"); dir && *dir) dirs.emplace_back(dir);
    if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS")) {
        // An empty entry stands for the system's own directories, which only root may change.
        std::string_view rest = list;
        for (;;) {
            const std::size_t colon = rest.find(':');
            if (std::string_view dir = rest.substr(0, colon); !dir.empty()) dirs.emplace_back(dir);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    static const char hex[] = "0123456789abcdef";
    const unsigned char first = static_cast<unsigned char>(term[0]);
    // The entry's first letter names its subdirectory, on some systems in hex.
    const std::string leaves[] = {std::string(1, term[0]), {hex[first >> 4], hex[first & 0xF]}};
    for (const std::string& dir : dirs) {
        for (const std::string& leaf : leaves) {
            std::string path = dir + "/" + leaf + "/" + term;
            struct stat st;
            if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            if (S_ISREG(st.st_mode)) return std::nullopt;  // the one ncurses reads
            return path;
        }
    }
    return std::nullopt;
}

std::optional<Description> read_description() {
    // Without LINES, COLUMNS and the terminal's own report, which setupterm would otherwise
    // put in the description's place.
    use_env(FALSE);
    int error = 0;
    const bool found = setupterm(nullptr, STDOUT_FILENO, &error) == OK;
    use_env(TRUE);
    if (!found) return std::nullopt;
    Description d;
    d.size.rows = std::max(0, tigetnum("lines"));
    d.size.cols = std::max(0, tigetnum("cols"));
    strip_description_padding();
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"})
        if (const char* seq = own_string(cap)) d.leave += seq;
    del_curterm(cur_term);
    return d;
}

void strip_padding(char* capability) {
    while (strip_once(capability)) {
    }
}

void strip_description_padding() {
    // The standard capabilities are all ncurses sends; the extended ones the program reads are
    // keys, which the terminal sends.
    for (const char* const* name = strnames; *name; ++name)
        if (char* s = own_string(*name)) strip_padding(s);
}

}  // namespace console
