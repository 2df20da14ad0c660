#include "search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "entry.h"
#include "trust.h"

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__) || defined(__NetBSD__)
#include <sys/types.h>
#include <sys/sysctl.h>
#endif

namespace settings {

namespace {

bool absolute(std::string_view p) { return !p.empty() && p[0] == '/'; }

// `dir`/`name`, a relative `dir` (the empty one too) taken below `cwd`; false where that
// cannot be done (no current directory, a path too long).
bool candidate(std::string_view dir, std::string_view cwd, std::string_view name, PathText& out) {
    if (dir == ".") dir = {};
    if (absolute(dir)) {
        if (!out.assign(dir)) return false;
    } else {
        if (cwd.empty() || !out.assign(cwd) || (!dir.empty() && !out.join(dir))) return false;
    }
    return out.join(name);
}

std::string_view without_trailing_slashes(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    return p;
}

// The running executable, asked of the system in its own way. Where there is none (OpenBSD,
// a system without /proc) it stays empty and only the search decides; argv[0] is not used,
// since it need not name the file.
void running_executable(PathText& exe) {
    exe.clear();
#if defined(__APPLE__)
    // macOS: a path as the program was started by, links and ".." included.
    char name[path_capacity];
    std::uint32_t size = sizeof name;
    if (_NSGetExecutablePath(name, &size) == 0 && ::realpath(name, exe.text)) exe.resize(std::strlen(exe.text));
#elif defined(KERN_PROC_PATHNAME)
    // FreeBSD, DragonFly and NetBSD: the kernel's own record of the executable's path.
#if defined(__NetBSD__)
    int mib[] = {CTL_KERN, KERN_PROC_ARGS, -1, KERN_PROC_PATHNAME};
#else
    int mib[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
#endif
    std::size_t size = path_capacity;
    if (sysctl(mib, 4, exe.text, &size, nullptr, 0) == 0 && size > 0) exe.resize(std::strlen(exe.text));
#elif defined(QUORVEL_HAVE_PROC_SELF_EXE)
    // Linux's /proc.
    ssize_t n = ::readlink("/proc/self/exe", exe.text, path_capacity);
    if (n > 0 && static_cast<std::size_t>(n) < path_capacity) exe.resize(static_cast<std::size_t>(n));
#endif
}

}  // namespace

bool is_program_file(const char* path) {
    // Reached as the settings file is: links only of the user's or root's, at every step.
    Entry entry;
    if (reach_entry(path, Way{}, entry) != 0 || !entry.exists || !S_ISREG(entry.st.st_mode)) return false;
    const uid_t user = ::geteuid();
    return (entry.st.st_uid == user || entry.st.st_uid == 0) &&
           ::faccessat(entry.dir, entry.name.c_str(), X_OK, AT_EACCESS) == 0;
}

bool find_program(std::string_view name, std::string_view cwd, std::string_view path_list,
                  PathText& found) {
    if (path_list.empty()) return false;
    for (std::size_t start = 0;;) {
        std::size_t colon = path_list.find(':', start);
        std::string_view element = path_list.substr(start, colon - start);
        if (candidate(element, cwd, name, found) && is_program_file(found.c_str())) return true;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return false;
}

bool beside_program(std::string_view cwd, std::string_view path_list, std::string_view exe,
                    PathText& path) {
    if (!find_program(program_name, cwd, path_list, path) && !path.assign(exe)) path.clear();
    if (path.empty()) return false;
    path.resize(path.last_start());
    if (path.join(settings_name)) return true;
    path.clear();
    return false;
}

// The per-user file. The home, or an XDG_CONFIG_HOME outside it, is the base: it and every
// level below it are judged, and it must be the user's own, so that nothing of another owner
// is ever made in it; the levels below it are made where missing.
void per_user_place(const char* config_home, const char* home, Place& place) {
    place.path.clear();
    place.per_user = true;
    place.too_long = nullptr;
    const char* base_name = nullptr;
    std::string_view h = home && absolute(home) ? without_trailing_slashes(home) : std::string_view();
    bool made = false;  // the directory above quorvel/, whole
    if (config_home && absolute(config_home)) {
        const std::string_view base = without_trailing_slashes(config_home);
        const bool below_home = !h.empty() && base.size() > h.size() &&
                                base.substr(0, h.size()) == h && (h == "/" || base[h.size()] == '/');
        place.judged_from = below_home ? h.size() : base.size();
        made = place.path.assign(base);
        base_name = "XDG_CONFIG_HOME";
    } else if (!h.empty()) {
        place.judged_from = h.size();
        made = place.path.assign(h) && place.path.join(".config");
        base_name = "HOME";
    }
    // A path too long to hold at any step is no path at all, never a part of one.
    if (!made || !place.path.join(program_name) || !place.path.join(settings_name)) {
        place.path.clear();
        place.too_long = base_name;
    }
}

void find_place(Place& place, Lookup lookup) {
    char cwd[path_capacity];
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    const char* path_list = std::getenv("PATH");
    PathText exe;
    running_executable(exe);
    place.per_user = false;
    place.too_long = nullptr;
    if (beside_program(cwd, path_list ? path_list : "", exe.view(), place.path)) {
        // Only the program's own directory is judged; above it the system's rules hold, and
        // the link rule (entry.h).
        const std::size_t slash = place.path.last_start() - 1;
        place.judged_from = slash == 0 ? 1 : slash;
        PathText dir;
        dir.assign(place.path.view().substr(0, slash == 0 ? 1 : slash));
        int fd = -1;
        const Way way{true, place.judged_from, false, false, lookup};
        const bool usable = reach_directory(dir.c_str(), way, &fd) == 0 &&
                            ::faccessat(fd, ".", W_OK, AT_EACCESS) == 0;
        if (fd >= 0) ::close(fd);
        if (usable) return;
    }
    per_user_place(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), place);
}

}  // namespace settings
