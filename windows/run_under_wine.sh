#!/bin/sh
# Runs a program of the Windows build under wine, for ctest (cmake/mingw-w64.cmake names it the
# emulator). The first program a wine server runs starts wine's own services, which keep that
# program's standard output open long after it has ended: ctest would wait on them. They are
# started here first, with nothing of the test's; where they run already, this costs a moment.
"${QUORVEL_WINE:-wine}" cmd /c exit </dev/null >/dev/null 2>&1
exec "${QUORVEL_WINE:-wine}" "$@"
