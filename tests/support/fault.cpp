#include "fault.h"

#include <elf.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

namespace support {

namespace {

// Below the lowest address a process may map (vm.mmap_min_addr is at least 4096); a page
// above 0, so that the kernel moving a restarted system call's address back by an instruction
// still lands in nothing.
constexpr unsigned long unmapped = 0x800;

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string jump_to_unmapped_address(pid_t pid) {
#if defined(__x86_64__) || defined(__aarch64__)
    if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
        if (errno == EPERM || errno == ENOSYS || errno == EIO) return no_ptrace;
        return failed("PTRACE_SEIZE");
    }
    if (ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0) return failed("PTRACE_INTERRUPT");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return "the program did not stop";
    user_regs_struct regs{};
    iovec io{&regs, sizeof regs};
    if (ptrace(PTRACE_GETREGSET, pid, reinterpret_cast<void*>(NT_PRSTATUS), &io) != 0)
        return failed("PTRACE_GETREGSET");
#if defined(__x86_64__)
    regs.rip = unmapped;
#else
    regs.pc = unmapped;
#endif
    if (ptrace(PTRACE_SETREGSET, pid, reinterpret_cast<void*>(NT_PRSTATUS), &io) != 0)
        return failed("PTRACE_SETREGSET");
    if (ptrace(PTRACE_DETACH, pid, nullptr, nullptr) != 0) return failed("PTRACE_DETACH");
    return "";
#else
    (void)pid;
    return no_ptrace;
#endif
}

}  // namespace support
