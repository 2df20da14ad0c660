// What the terminal's description (its terminfo entry, named by TERM and found along the
// directories TERMINFO and the like name) may do to the program: a file that cannot be read
// at once, a size beyond any screen, delays of any length. TERM and TERMINFO often come from
// elsewhere (a shared account's profile, a remote login, a container image), so none of it is
// taken on trust. Inside console_terminal only.
#pragma once

#include <optional>
#include <string>

#include "window_size.h"

namespace console {

// The file ncurses would read the description of `term` from, when it lies in a directory the
// environment names (TERMINFO, ~/.terminfo, TERMINFO_DIRS, in ncurses' order) and is no
// regular file: a FIFO, a device or a socket, which reading could wait on for ever. Nothing
// where the first file found is a regular one, or none is found there.
std::optional<std::string> unreadable_description(const char* term);

// What the description says before ncurses sets up a screen by it: its own size (0 where it
// gives none), never the environment's or the terminal's, and the bytes that leave the
// full-screen mode (without delays). Nothing where there is no description for TERM.
struct Description {
    WindowSize size;
    std::string leave;
};
std::optional<Description> read_description();

// Takes the delays out of a capability string in place: each "$<" followed by a number, as
// ncurses' tputs reads one ($<5>, $<2.5*>, $<20/>), up to and including the character after
// it, and again until none is left.
void strip_padding(char* capability);

// The same for every string capability of the current terminal (after newterm). A delay makes
// ncurses sleep, or send pad bytes, for as long as the description asks: an hour, signals or
// not. No terminal the program can draw on needs them.
void strip_description_padding();

}  // namespace console
