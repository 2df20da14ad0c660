#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz (clang, libFuzzer, ASan, UBSan) and runs them on a copy
# of their seed corpus for a bounded time in all, default 120 seconds, shared equally among
# them. Fails when any finds a crash, a leak, a timeout or running out of memory; the input that
# did it is kept in build-fuzz/findings/.
#   bash fuzz/run.sh [seconds in all]
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(keys settings value lines)
total=${1:-120}
if ! [[ $total =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: fuzz/run.sh [seconds in all]" >&2
    exit 2
fi
seconds=$((total / ${#targets[@]}))
[ "$seconds" -ge 1 ] || seconds=1

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF \
    -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# Readable stack traces where only the versioned symbolizer of this clang is installed.
clang_major=$(clang -dumpversion | cut -d. -f1)
if ! command -v llvm-symbolizer >/dev/null &&
   [ -x "/usr/lib/llvm-$clang_major/bin/llvm-symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-$clang_major/bin/llvm-symbolizer
fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The corpus grows in a scratch copy: the committed seeds stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=build-fuzz/findings
rm -rf "$findings"
mkdir -p "$findings"

failed=0
for name in "${targets[@]}"; do
    corpus="$work/$name"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$name"/* "$corpus"/
    log="build-fuzz/fuzz_$name.log"
    echo "fuzz_$name: $seconds s"
    status=0
    # The temporary files of the settings and lines targets go into the scratch directory too.
    TMPDIR="$work" "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/fuzz_$name-" "$corpus" \
        >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "fuzz_$name FAILED (status $status) after ${runs:-?} inputs; the end of $log:"
        tail -n 60 "$log"
        for f in "$findings/fuzz_$name-"*; do
            [ -e "$f" ] || continue
            echo "input $f:"
            od -An -c "$f" | head -n 20
        done
    else
        echo "fuzz_$name: $runs inputs in $seconds s ($speed per second), no findings"
    fi
done
exit "$failed"
