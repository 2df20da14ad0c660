#!/usr/bin/env bash
# Builds quorvel and the benchmarks (Release, in build-bench/) and prints the figures: the real
# program on an 80x25 pseudo-terminal beside a bare ncurses program, and instructions per key
# under callgrind, then --calc - on a million designs beside a long double and printf program.
# Figures only. Extra arguments go to quorvel_bench (e.g. --runs 51, --dump).
#
#   bash bench/run.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_BENCH_BUILD:-$root/build-bench}

mkdir -p "$build"
log=$build/bench-build.log
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=ON &&
       cmake --build "$build" -j "$(nproc)" --target quorvel quorvel_bench bench_bare bench_headless bench_decode_keys calc_bench calc_reference tolerance_bench; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi

valgrind=$(command -v valgrind || true)
if [[ -z $valgrind ]]; then
    echo "note: valgrind not found, no instruction counts" >&2
    valgrind=/nonexistent/valgrind
fi

echo "date:     $(date)"
echo "machine:  $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
echo "system:   $(uname -sr), $("$build/bench/bench_bare" --version), $(c++ --version | head -1)"
echo "terminal: 80x25 pseudo-terminal, TERM=xterm-256color, LANG=C.UTF-8; build: Release"
echo
"$build/bench/quorvel_bench" --quorvel "$build/quorvel" --bare "$build/bench/bench_bare" \
    --headless "$build/bench/bench_headless" --valgrind "$valgrind" "$@"
echo
echo "key decoder alone:"
"$build/bench/bench_decode_keys"
echo
echo "many designs at once (--calc -):"
"$build/bench/calc_bench" --quorvel "$build/quorvel" --reference "$build/bench/calc_reference"
echo
echo "many designs at once, each with its Monte Carlo of 10,000 builds (--calc - --monte-carlo):"
"$build/bench/calc_bench" --quorvel "$build/quorvel" --reference "$build/bench/calc_reference" --lines 20000 --monte-carlo
echo
echo "tolerances, a design at a time:"
"$build/bench/tolerance_bench"
