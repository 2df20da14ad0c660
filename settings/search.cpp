#include "search.h"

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

}  // namespace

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
    return settings_path(cwd, path_list ? path_list : "", exe);
}

}  // namespace settings
