// Signals as the terminal presenter sees them: the ordinary ones arrive as bytes on a pipe,
// read in the key loop; the fatal ones give the terminal back before the program dies.
#pragma once

#include <string>

struct termios;

namespace console::signals {

// Catches SIGWINCH, SIGCONT, SIGTSTP, SIGTERM, SIGHUP, SIGINT and SIGQUIT into the pipe and
// the fatal signals into the emergency restore. Returns the pipe's read end, or -1 where no
// pipe could be made: then SIGTERM, SIGHUP, SIGINT and SIGQUIT are fatal signals too.
int install();

// Puts every handler back as it was before install() and closes the pipe.
void uninstall();

// What a fatal signal does before the default action: the terminal modes, and the bytes that
// leave the full-screen mode (written as they are).
void set_emergency_restore(const termios& modes, const std::string& leave_sequence);

}  // namespace console::signals
