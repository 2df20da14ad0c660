#!/usr/bin/env bash
# CI stage: quorvel.exe cross-built with Debian's mingw-w64 and tried under Debian's wine, in one
# wine prefix for the whole run (build-windows/wineprefix), never the user's ~/.wine. Run from
# .ci/run after the native build (build/ with its tests, build/design-outputs.txt); alone too:
#
#     bash .ci/windows.sh
#
# What it proves: the unit tests, the x87 witness, the golden test and the digests pass under
# wine; the program in tmux shows what the native one shows, key for key, and saves the same
# bytes (tests/e2e/windows_console_test.cpp); --calc writes the native bytes for a table of
# designs; the exe needs no DLL beyond Windows' own and stays small.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for p in g++-mingw-w64-x86-64-posix wine wine64 googletest tmux python3; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# Nothing of the run may land in the home: wine keeps everything in the prefix named.
home_listing() {
    find "$HOME" -xdev -path "$PWD" -prune -o -printf '%P %y %s %C@\n' 2>/dev/null | LC_ALL=C sort
}
home_before=$(home_listing)

jobs=$(nproc)
# Wine's menu builder would write menus and file types into the home's XDG folders: it is not
# started, and whatever else looks there gets folders of the run's own.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
export XDG_CONFIG_HOME="$PWD/build-windows/xdg/config" XDG_DATA_HOME="$PWD/build-windows/xdg/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p build-windows
trap 'wineserver -k 2>/dev/null || true' EXIT
# Without wine32 (not needed: everything here is 64-bit) wineboot fails on the 32-bit part of
# the prefix it makes; the prefix is there all the same.
wineboot -i || true
wineserver -w  # until the server has written the prefix's registry and ended
[ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no wine prefix" >&2; exit 1; }
# One wine server for the whole run, made once the prefix is, so that each program does not
# start one anew (some ten seconds each).
wineserver -p
# Its services started once, now: they keep the standard output of the program that starts
# them open (see windows/run_under_wine.sh).
wine cmd /c exit </dev/null >/dev/null 2>&1

# GoogleTest for mingw, from Debian's sources of it (the package googletest).
gtest=build-windows/googletest
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/$gtest/install" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$gtest/build" -j"$jobs" >/dev/null
    cmake --install "$gtest/build" >/dev/null
fi

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUORVEL_WERROR=ON \
    -DQUORVEL_TESTS=ON -DGTest_DIR="$PWD/$gtest/install/lib/cmake/GTest"
cmake --build build-windows -j"$jobs"

# One file that needs only what every Windows has; no user32 or gdi32, with which a console
# program hears no more of logoff and shutdown.
exe=build-windows/quorvel.exe
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$dlls" = "advapi32.dll bcrypt.dll kernel32.dll msvcrt.dll " ] ||
    { echo "quorvel.exe needs other DLLs: $dlls" >&2; exit 1; }
x86_64-w64-mingw32-strip -o build-windows/quorvel-stripped.exe "$exe"
size=$(stat -c %s build-windows/quorvel-stripped.exe)
echo "quorvel.exe stripped: $size bytes"
[ "$size" -le $((1024 * 1024)) ] || { echo "quorvel.exe is larger than 1 MiB stripped" >&2; exit 1; }

(cd build-windows && ctest -j"$jobs" --output-on-failure)
# One ctest test per program: what GoogleTest skipped, with its reason, said here.
echo "skipped under wine:"
grep -h -B1 '^\[  SKIPPED \] .* ms)$' build-windows/Testing/Temporary/LastTest.log | grep -v '^--$' || true

# The program under wine in tmux, beside the native one (the native build's test program).
cmake -S . -B build -DQUORVEL_WINDOWS_EXE="$PWD/$exe" >/dev/null
cmake --build build -j"$jobs" --target windows_console_tests
(cd build && ctest -L windows --output-on-failure)

# --calc: the native bytes for the table of designs the aarch64 build is held to, in each format
# and with each way of choosing the parts, and everything tools/design_outputs writes.
[ -f build/designs-1000.txt ] || python3 tools/random_designs.py 1000 > build/designs-1000.txt
[ -f build/design-outputs.txt ] || build/tools/design_outputs build/designs-1000.txt build/design-outputs.txt
python3 tools/random_designs.py 3000 > build-windows/designs.txt
for parts in "" "--series E96 --r-series E24" "--series E6 --keep-r --c-tolerance 5 --swing 12"; do
    for format in text json csv; do
        # shellcheck disable=SC2086 # the options are words of their own
        build/quorvel -c - --format "$format" $parts < build-windows/designs.txt > build-windows/native.out
        # shellcheck disable=SC2086
        wine "$exe" -c - --format "$format" $parts < build-windows/designs.txt > build-windows/windows.out
        cmp build-windows/native.out build-windows/windows.out ||
            { echo "Linux and Windows differ: --format $format $parts" >&2; exit 1; }
    done
done
wine build-windows/tools/design_outputs.exe build/designs-1000.txt build-windows/design-outputs.txt
cmp build/design-outputs.txt build-windows/design-outputs.txt ||
    { echo "Linux and Windows differ: the outputs of tools/design_outputs" >&2; exit 1; }

if [ "$(home_listing)" != "$home_before" ]; then
    echo "the Windows stage changed the home it ran in ($HOME):" >&2
    diff <(echo "$home_before") <(home_listing) || true
    exit 1
fi
echo "Windows: all passed"
