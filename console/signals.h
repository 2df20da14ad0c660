// Signals as the terminal presenter sees them. Those the program acts on (resize, job control,
// and every signal whose default would end it) are noted and wake the key loop through a pipe;
// the fatal ones (a crash) give the terminal back before the program dies.
#pragma once

#include <string>

struct termios;

namespace console::signals {

// Whether a signal, once taken, asks the program to end.
bool ends_program(int signo);

// Catches SIGWINCH, SIGCONT, SIGTSTP and every signal that would end the program (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT, SIGUSR1 … the real-time signals), ignores SIGPIPE and SIGXFSZ so
// that a failed write reports its error, and sends the fatal signals to the emergency restore.
// A signal ignored when the program started stays ignored. Returns the pipe's read end, or -1
// where no pipe could be made: then the signals that end the program are fatal signals too.
int install();

// Puts every handler back as it was before install() and closes the pipe.
void uninstall();

// The next signal caught and not yet taken, 0 for none. Empties the pipe.
int take();

// What a fatal signal does before the default action: the terminal modes, set first, and the
// bytes that leave the full-screen mode, written as they are to out_fd without waiting.
void set_emergency_modes(const termios& modes);
void set_emergency_leave(int out_fd, const std::string& leave_sequence);

}  // namespace console::signals
