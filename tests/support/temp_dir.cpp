/*
 * Gives a test its own directory, working directory and PATH, and undoes all of it through
 * destructors. Setting up throws when a directory cannot be made or entered, while the destructors
 * collect errors in an error_code, so that cleaning up does not end the test program.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace support {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    // Symbolic links are resolved so that the path compares equal to what current_path() reports
    // after changing into it.
    path_ = fs::canonical(tmpl);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken the write bits away; the owner gets them back to clean up.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The walk yields only what lies below path_, so the directory itself gets its bits here.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

ScopedPlace::ScopedPlace() : cwd_(fs::current_path()) {
    // Left empty when PATH is unset, so that the destructor unsets it again instead of leaving an
    // empty one.
    if (const char* p = std::getenv("PATH")) path_ = p;
}

ScopedPlace::~ScopedPlace() {
    std::error_code ec;
    fs::current_path(cwd_, ec);
    if (path_)
        ::setenv("PATH", path_->c_str(), 1);
    else
        ::unsetenv("PATH");
}

void ScopedPlace::go(const fs::path& cwd) { fs::current_path(cwd); }

void ScopedPlace::go(const fs::path& cwd, const std::string& path_list) {
    fs::current_path(cwd);
    ::setenv("PATH", path_list.c_str(), 1);
}

void touch(const fs::path& p) { write_file(p, ""); }

void place_program(const fs::path& p) {
    touch(p);
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Member order matters: place_ has recorded the caller's directory and PATH before this body
// changes them, and it is destroyed first, so the process has left the directory when tmp_ removes
// it.
ProgramDir::ProgramDir() : prog_(tmp_ / "prog") {
    fs::create_directory(prog_);
    place_program(prog_ / "quorvel");
    place_.go(prog_, prog_.string());
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace support
