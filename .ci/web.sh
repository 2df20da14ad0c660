#!/usr/bin/env bash
# CI's stage for the web page: build it with Debian's emscripten, run the shared unit tests, the
# golden test and the golden digests under node, drive the page in headless Chromium against
# the native program, and compare the web build's --calc answers with the native program's
# byte for byte. Needs the native build in build/ (.ci/run makes it first; made here if not).
# Nothing here reaches the network but apt-get and npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."
stage_start=$SECONDS

# Everything here, the builds, npm, the tests and the browser, runs in a home of its own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "installing: ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}
# emscripten brings node and Debian's acorn; googletest is GoogleTest's source. npm from Debian
# unless the machine's node brings its own.
install_missing emscripten chromium firefox-esr googletest cmake
command -v npm >/dev/null || install_missing npm

# What the page is compared with: the native program and its screen model.
cmake -S . -B build -DQUORVEL_TESTS=ON >/dev/null
cmake --build build --parallel 4 --target quorvel screen_dump

# The page, by the README's own command (the line after its web-build mark that starts with
# emcmake), in a build directory configured first with every warning an error and the tests for
# node, which the README's configure keeps.
build_command=$(sed -n '/<!-- web-build -->/,/^## /{/^ *emcmake /p}' README.md | sed 's/^ *//')
[ -n "$build_command" ] || { echo "README: no emcmake command after <!-- web-build -->" >&2; exit 1; }
emcmake cmake -S . -B build-web -DQUORVEL_WERROR=ON -DQUORVEL_WEB_TESTS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
echo "README: $build_command"
bash -c "$build_command"
echo "build-web/quorvel.html: $(stat -c %s build-web/quorvel.html) bytes, $(gzip -9c build-web/quorvel.html | wc -c) gzipped"

step() { echo "web stage, $((SECONDS - stage_start)) s: $*"; }
step "built"
(cd build-web/web && ctest --output-on-failure --parallel 2)
step "tests under node"

# The page in headless Chromium and Firefox; the driver from npm, pinned in the lock file, without the
# browser it would download.
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
QUORVEL_PAGE="$PWD/build-web/quorvel.html" QUORVEL_NATIVE="$PWD/build/quorvel" \
    QUORVEL_SCREEN_DUMP="$PWD/build/tests/web/screen_dump" CHROMIUM=/usr/bin/chromium \
    node --test tests/web/page.test.mjs
step "the page in Chromium"
# The same in Firefox, through its WebDriver BiDi.
QUORVEL_PAGE="$PWD/build-web/quorvel.html" QUORVEL_NATIVE="$PWD/build/quorvel" \
    QUORVEL_SCREEN_DUMP="$PWD/build/tests/web/screen_dump" FIREFOX=/usr/bin/firefox-esr \
    node --test tests/web/page.test.mjs

step "the page in Firefox"
# The same bytes as the native program. Many designs through --calc - (text, JSON, CSV), as the
# aarch64 build is compared, and a thousand one at a time (text, JSON, CSV, SVG, SPICE).
python3 tools/random_designs.py 3000 > "$scratch/designs.txt"
head -n 1000 "$scratch/designs.txt" > "$scratch/designs-1000.txt"
for parts in "" "--series E96 --r-series E24" "--series E6 --keep-r --c-tolerance 5 --swing 12"; do
    for format in text json csv; do
        # shellcheck disable=SC2086 # the options are words of their own
        build/quorvel -c - --format "$format" $parts < "$scratch/designs.txt" > "$scratch/native.out"
        # shellcheck disable=SC2086
        node build-web/quorvel-calc.js -c - --format "$format" $parts < "$scratch/designs.txt" > "$scratch/web.out"
        cmp "$scratch/native.out" "$scratch/web.out" ||
            { echo "native and web differ: --format $format $parts" >&2; exit 1; }
    done
done

step "many designs at once"
# One design at a time: what tests/web/each_design.mjs writes of the web build, here of the
# native program.
native_each() {
    local tag=$1 n=0 fu fo r kind
    while read -r fu fo r; do
        n=$((n + 1))
        for kind in text json csv svg spice; do
            local args=()
            case $kind in
                json | csv) args=(--format "$kind") ;;
                svg) args=(--plot -) ;;
                spice) args=(--spice) ;;
            esac
            local status=0
            build/quorvel --calc "${args[@]}" -- "$fu" "$fo" "$r" > "$scratch/one.$tag.out" 2> "$scratch/one.$tag.err" || status=$?
            printf '### %d %s %d\n' "$n" "$kind" "$status"
            if [ -s "$scratch/one.$tag.err" ]; then cat "$scratch/one.$tag.err"; else cat "$scratch/one.$tag.out"; fi
        done
    done
}
# Each half of the designs on its own core, native and web side by side.
head -n 500 "$scratch/designs-1000.txt" > "$scratch/first.txt"
tail -n +501 "$scratch/designs-1000.txt" > "$scratch/second.txt"
pids=()
for half in first second; do
    native_each "$half" < "$scratch/$half.txt" > "$scratch/native-$half.out" &
    pids+=($!)
    node tests/web/each_design.mjs build-web/quorvel-calc-module.js "$scratch/$half.txt" > "$scratch/web-$half.out" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
for half in first second; do
    cmp "$scratch/native-$half.out" "$scratch/web-$half.out" ||
        { echo "native and web differ for a design on its own (text, JSON, CSV, SVG or SPICE)" >&2; exit 1; }
done
cat "$scratch/web-first.out" "$scratch/web-second.out" > "$scratch/web-each.out"
echo "web: $(grep -c '^### ' "$scratch/web-each.out") single-design answers the same as the native program's"

echo "web stage: $((SECONDS - stage_start)) s"
