#!/usr/bin/env bash
# CI's stage for the web page: build it with Debian's emscripten, run the shared unit tests, the
# golden test and the golden digests under node, drive the page in headless Chromium and Firefox
# against the native program, and compare the web build's --calc answers with the native
# program's byte for byte. Needs the native build in build/ (.ci/run makes it first; made here if not).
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

# The page in headless Chromium and Firefox; the driver from npm, pinned in the lock file,
# without the browser it would download.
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

# The same bytes as the native program: many designs through --calc - (text, JSON, CSV), as the
# aarch64 build is compared.
python3 tools/random_designs.py 3000 > "$scratch/designs.txt"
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
# Everything --calc writes for a thousand designs (tools/design_outputs: text, JSON, CSV, the
# decks, the picture of every 25th), for the table .ci/run compares aarch64 on (made here when
# this stage runs alone).
[ -f build/designs-1000.txt ] || python3 tools/random_designs.py 1000 > build/designs-1000.txt
cmake --build build --parallel 4 --target design_outputs
build/tools/design_outputs build/designs-1000.txt "$scratch/native-design-outputs.txt"
node build-web/tools/design_outputs.js build/designs-1000.txt "$scratch/web-design-outputs.txt"
cmp "$scratch/native-design-outputs.txt" "$scratch/web-design-outputs.txt" ||
    { echo "native and web differ: the outputs of tools/design_outputs" >&2; exit 1; }
echo "web: tools/design_outputs wrote the native bytes for $(grep -c . build/designs-1000.txt) designs"
step "design outputs"

echo "web stage: $((SECONDS - stage_start)) s"
