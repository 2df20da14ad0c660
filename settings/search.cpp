#include "search.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__) || defined(__NetBSD__)
#include <sys/types.h>
#include <sys/sysctl.h>
#endif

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

    // The running executable, asked of the system in its own way. Where there is none (OpenBSD,
    // a system without /proc) it stays empty and only the search decides; argv[0] is not used,
    // since it need not name the file.
    fs::path exe;
    ec.clear();
#if defined(__APPLE__)
    // macOS: a path as the program was started by, links and ".." included.
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string name(size, '\0');
    if (_NSGetExecutablePath(name.data(), &size) == 0) exe = fs::canonical(name.c_str(), ec);
#elif defined(KERN_PROC_PATHNAME)
    // FreeBSD, DragonFly and NetBSD: the kernel's own record of the executable's path.
#if defined(__NetBSD__)
    int mib[] = {CTL_KERN, KERN_PROC_ARGS, -1, KERN_PROC_PATHNAME};
#else
    int mib[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
#endif
    std::size_t size = 0;
    if (sysctl(mib, 4, nullptr, &size, nullptr, 0) == 0 && size > 0) {
        std::string name(size, '\0');
        if (sysctl(mib, 4, name.data(), &size, nullptr, 0) == 0) exe = name.c_str();
    }
#elif defined(QUORVEL_HAVE_PROC_SELF_EXE)
    // Linux's /proc.
    exe = fs::read_symlink("/proc/self/exe", ec);
#endif
    if (ec) exe.clear();
    return for_this_user(settings_path(cwd, path_list ? path_list : "", exe));
}

}  // namespace settings
