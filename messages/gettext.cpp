// The messages through GNU gettext: the catalogue of the user's language, where there is one.
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <string_view>

#include "messages.h"

#ifndef QUORVEL_LOCALE_DIR
#error "QUORVEL_LOCALE_DIR: where the install puts the catalogues"
#endif

namespace messages {

namespace {

constexpr const char* domain = "quorvel";

// Whether the locale asks for another language than the code's: not C, POSIX or C.UTF-8 and
// the like, under which GNU gettext would still follow LANGUAGE's list.
bool translating = false;

// The directory "locale" beside the running executable, where the build leaves the catalogues;
// empty where the executable is not known or that directory holds no catalogue of ours. Never
// a directory the environment or the current directory names: a catalogue's texts go to the
// terminal.
std::string beside_executable() {
#if defined(QUORVEL_HAVE_PROC_SELF_EXE)
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof exe) return {};
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    dir += "locale";
    // German is the one catalogue there is: where it is, the build put the catalogues.
    struct stat st;
    const std::string catalogue = dir + "/de/LC_MESSAGES/" + domain + ".mo";
    if (::stat(catalogue.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return dir;
#endif
    return {};
}

}  // namespace

void choose_language() {
    // Only the language of the messages: numbers and the character set stay as they are.
    const char* locale = std::setlocale(LC_MESSAGES, "");
    const std::string_view name = locale ? locale : "C";
    translating = !(name == "C" || name == "POSIX" || name.substr(0, 2) == "C.");
    if (!translating) return;
    const std::string dir = beside_executable();
    bindtextdomain(domain, dir.empty() ? QUORVEL_LOCALE_DIR : dir.c_str());
    // The catalogue's bytes as they are, UTF-8 under every locale, as the program's own texts.
    bind_textdomain_codeset(domain, "UTF-8");
}

const char* translated(const char* english) { return translating ? dgettext(domain, english) : english; }

}  // namespace messages
