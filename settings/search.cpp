#include "search.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace settings {

namespace {

bool has_entry(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    // Whatever the entry is, a dangling link included: the search asks for a name, not a file.
    return fs::exists(fs::symlink_status(dir / name, ec));
}

// The file beside the program where its directory is the user's to write (whatever it holds:
// a read-only file there still counts as the user's file), else the per-user one.
fs::path for_this_user(const fs::path& beside_program) {
    if (beside_program.empty()) return {};
    fs::path dir = beside_program.parent_path();
    if (::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0) return beside_program;
    return per_user_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace

fs::path per_user_path(const char* config_home, const char* home) {
    fs::path base;
    if (config_home && fs::path(config_home).is_absolute())
        base = config_home;
    else if (home && fs::path(home).is_absolute())
        base = fs::path(home) / ".config";
    else
        return {};
    return base / program_name / settings_name;
}

std::optional<fs::path> searchpath(std::string_view name, const fs::path& cwd,
                                   std::string_view path_list) {
    if (!cwd.empty() && has_entry(cwd, name)) return cwd / name;
    for (std::size_t start = 0;;) {
        std::size_t colon = path_list.find(':', start);
        std::string_view element = path_list.substr(start, colon - start);
        fs::path dir = element.empty() ? cwd : fs::path(element);
        if (dir.is_relative() && !cwd.empty()) dir = cwd / dir;
        if (dir.is_absolute() && has_entry(dir, name)) return dir / name;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

fs::path settings_path(const fs::path& cwd, std::string_view path_list, const fs::path& exe) {
    std::optional<fs::path> p = searchpath(program_name, cwd, path_list);
    if (p) return p->parent_path() / settings_name;
    if (exe.empty()) return {};
    return exe.parent_path() / settings_name;
}

fs::path settings_path() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) cwd.clear();
    const char* path_list = std::getenv("PATH");
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe.clear();
    return for_this_user(settings_path(cwd, path_list ? path_list : "", exe));
}

}  // namespace settings
