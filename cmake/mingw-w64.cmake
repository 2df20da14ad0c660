# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix), the
# programs run under wine on the build machine:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The posix flavour of the compiler: its C++ library has std::thread and std::mutex. GoogleTest built for mingw (.ci/windows.sh builds Debian's sources) is found
# where CMAKE_FIND_ROOT_PATH or GTest_DIR says.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Every program static, the C and C++ runtime and the threads linked in: it then needs only the
# DLLs every Windows has, and runs under wine from the build tree alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The target's headers and libraries only from the mingw prefix (and what the caller adds);
# programs are the build machine's own.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under wine, quietly, in the prefix WINEPREFIX names when configuring, or
# else one of the build tree's own: never the user's ~/.wine. The program alone needs no wine.
find_program(QUORVEL_WINE NAMES wine wine64)
if(QUORVEL_WINE)
  if(DEFINED ENV{WINEPREFIX})
    set(QUORVEL_WINEPREFIX "$ENV{WINEPREFIX}" CACHE PATH "The wine prefix the tests run in")
  else()
    set(QUORVEL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The wine prefix the tests run in")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${QUORVEL_WINEPREFIX} WINEDEBUG=-all
      QUORVEL_WINE=${QUORVEL_WINE} sh ${CMAKE_CURRENT_LIST_DIR}/../windows/run_under_wine.sh)
endif()
