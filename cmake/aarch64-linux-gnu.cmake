# Cross build for aarch64 Linux with Debian's cross compiler and arm64 multiarch libraries
# (dpkg --add-architecture arm64; libncurses-dev:arm64, libgtest-dev:arm64), run under
# qemu user-mode emulation on the build machine:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The test programs run through CMAKE_CROSSCOMPILING_EMULATOR; the quorvel binary that the
# end-to-end tests start in tmux or on a pty is run by the kernel's binfmt_misc entry for
# qemu-aarch64. No library prefix is given to qemu: the arm64 libraries lie where the aarch64
# dynamic loader looks for them anyway, and a prefix makes qemu 7.2 spin in forked children.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# No sysroot: the target's libraries and CMake package files lie in /usr/lib/aarch64-linux-gnu
# (found through the library architecture), its headers are shared in /usr/include, and
# programs such as tmux are the build machine's own.

find_program(QUORVEL_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU_AARCH64})
