// A real fault in a running program, for the tests of what it does then: the processor's own
// SIGSEGV, not one that some process sends.
#pragma once

#include <sys/types.h>

#include <string>

namespace support {

// What jump_to_unmapped_address() gives back where this machine lets no process trace another
// (qemu's user-mode emulation, a container without ptrace).
inline const std::string no_ptrace = "ptrace is not available here";

// Stops `pid` (a child of this process) wherever it is, sets its next instruction to an
// address where nothing can be mapped, and lets it go on: it faults there at once. Empty when
// done, else what went wrong.
std::string jump_to_unmapped_address(pid_t pid);

}  // namespace support
