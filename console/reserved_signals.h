// The C library keeps the signals between the last standard one and SIGRTMIN for itself
// (glibc: 32 to cancel a thread, 33 to change the ids of every thread at once) and refuses to
// let a program catch them. Sent by another process they would end the program by their
// default action, the terminal left raw. A program of one thread that cancels no thread never
// needs them, so it may catch them: the kernel is asked directly, with the return path the C
// library set up for its own handlers. Inside console_terminal only.
#pragma once

#include <signal.h>

namespace console::reserved {

// Whether the C library keeps `signo` for itself.
bool is_reserved(int signo);

// sigaction(), and for a reserved signal the same through the kernel. Fails (-1) for a
// reserved signal where that cannot be done safely, or for a handler before the C library has
// installed one of the program's for SIGALRM (it shows the way back from a handler).
int set_action(int signo, const struct sigaction* act, struct sigaction* old);

}  // namespace console::reserved
