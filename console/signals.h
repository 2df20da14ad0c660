// Signals as the terminal presenter sees them. Those the program acts on (resize, job control,
// and every signal whose default would end it) are noted and wake the key loop through a
// descriptor (an eventfd, or a pipe); a crash gives the terminal back before the program dies.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

struct termios;

namespace console::signals {

// Whether a signal, once taken, asks the program to end.
bool ends_program(int signo);

// Whether a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) came from
// another process, which asks the program to end like SIGTERM does, rather than from a fault
// of its own (the processor, the kernel, or abort() in the program itself). A signal whose
// sender is not known (no process id) counts as a fault: its values are not to be trusted.
bool sent_by_another_process(const siginfo_t& info, pid_t self);

// Catches SIGWINCH, SIGCONT, SIGTSTP and every signal that would end the program (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT, SIGUSR1 … the real-time signals, and the crash signals when another
// process sends them), ignores SIGPIPE and SIGXFSZ so that a failed write reports its error,
// and sends the crash signals of a real fault to the emergency restore. A signal ignored when
// the program started stays ignored. Returns the wake-up descriptor to read, or -1 where none
// could be made: then the signals that end the program give the terminal back and end it at
// once. Until start_noting(), these end it at once too: while the terminal is being taken over
// there is nothing to save, and ncurses may wait there (on a terminal description that is a
// FIFO, on its delays) where no key loop would ever take the signal.
int install();

// From here on the signals that end the program are noted for the key loop, which saves and
// then ends by them.
void start_noting();

// Puts every handler back as it was before install() and closes the wake-up descriptor.
void uninstall();

// The next signal caught and not yet taken, 0 for none. Empties the wake-up descriptor.
int take();

// Whether the last SIGTSTP came after the last SIGCONT: a stop that a continue has already
// answered is not to be made, however the two were taken (a burst of them arrives as one of
// each). Also after the program has stopped itself and been continued.
bool stop_wanted();

// Holds back the signals that end the program, so that they cannot cut short what has to be
// finished (giving the terminal back); they take their course once `before` is set again. The
// crash signals are not held back: a fault must still give the terminal back; nor is SIGALRM,
// the write timer's signal, which bounds the last writes.
void hold_ending_signals(sigset_t& before);

// Bounds a write to a descriptor that may block: from start_write_timer() to
// stop_write_timer(), a write that waits longer than `milliseconds` returns what it wrote so
// far, or fails with EINTR. Async-signal-safe.
void start_write_timer(int milliseconds);
void stop_write_timer();

// What a fatal signal does before the default action: the terminal modes, set first, and the
// bytes that leave the full-screen mode, written to out_fd without waiting long.
void set_emergency_modes(const termios& modes);
void set_emergency_leave(int out_fd, const std::string& leave_sequence);

}  // namespace console::signals
