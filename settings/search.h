// Where the settings file lies: beside the program file that a search for "quorvel" finds
// along PATH, as a shell would have found it, where no one but
// the user and root can change that directory (trust.h); else in the user's own configuration
// directory. The search and the place work in fixed buffers (path_text.h): the save at exit
// asks for the place anew.
#pragma once

#include <cstddef>
#include <string_view>

#include "path_text.h"
#include "settings.h"  // settings_name
#include "trust.h"

namespace settings {

inline constexpr std::string_view program_name = "quorvel";

// Whether the search takes `path`: a regular file, or a link to one, that this user may
// execute, as the shell would run it, and moreover one that belongs to the user or to root,
// reached through links of the user's or root's only (entry.h). A directory, a FIFO, a file
// without execute permission for the user or another user's file does not count.
bool is_program_file(const char* path);

// The settings path and the part of it that must be ones no one but the user and root can
// change: every directory whose path is `judged_from` characters long or longer (entry.h's
// Way). Beside the program, its directory; for the per-user file, the home and everything
// below it (or, for an XDG_CONFIG_HOME outside the home, that directory and below).
struct Place {
    PathText path;  // empty: there is none (no usable home, or too_long)
    // With no path for the per-user file although a base was set: the variable whose path
    // would not fit, "HOME" or "XDG_CONFIG_HOME".
    const char* too_long = nullptr;
    std::size_t judged_from = 0;
    bool per_user = false;  // its missing directories are made, private, at the first save
};

// The place for this process: its current directory, its PATH and its executable as the
// system reports it (/proc/self/exe on Linux). The program's directory counts where no one
// but the user and root can change it and the user may write there (a system-wide install
// is root's); otherwise the per-user file of XDG_CONFIG_HOME and HOME.
// `lookup` as for trust.h: the exit's save looks up no group.
void find_place(Place& place, Lookup lookup = Lookup::allowed);

// The steps of find_place, in fixed buffers.

// The first program file called `name` in each element of `path_list` from left to right, as
// a shell searches, into `found`; false when there is none (`found` then holds anything).
// Elements are separated by colons; an empty one, at either end too, is the current
// directory, and a relative one (".") lies below it: the current directory is searched only
// so. An empty `cwd` (the current directory is gone) leaves out the candidates that need it.
bool find_program(std::string_view name, std::string_view cwd, std::string_view path_list, PathText& found);

// "quorvel.rem" in the directory where the search finds the program file; when it finds none
// (the program was started by a path from elsewhere), beside `exe`, the running executable.
// False, and `path` empty, when neither is known.
bool beside_program(std::string_view cwd, std::string_view path_list, std::string_view exe, PathText& path);

// Where a user keeps the values when the program's directory will not do, into `place`:
// `config_home`/quorvel/quorvel.rem (XDG_CONFIG_HOME), or `home`/.config/quorvel/quorvel.rem
// when `config_home` is missing or not absolute. The path is empty when `home` is not
// absolute either, and when that path would not fit in a path (path_capacity; too_long then
// names the variable): never a shorter path instead.
void per_user_place(const char* config_home, const char* home, Place& place);

}  // namespace settings
