#!/usr/bin/env bash
# The web page's figures in headless Chromium (bench/web_bench.mjs), beside the native
# program's start-up on a pseudo-terminal (bench/run.sh's quorvel_bench, built in build-bench/).
# Builds the page as the README does when build-web/quorvel.html is missing. Figures only.
#
#   bash bench/web.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ ! -f build-web/quorvel.html ]; then
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build-web --parallel 4 >/dev/null
fi
[ -d tests/web/node_modules ] || (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
# The browser keeps its caches in a home of its own, not the user's.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

echo "date:    $(date)"
echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
echo "page:    $(stat -c %s build-web/quorvel.html) bytes, $(gzip -9c build-web/quorvel.html | wc -c) gzipped"
HOME=$home node bench/web_bench.mjs build-web/quorvel.html "$@"
if [ -x build-bench/bench/quorvel_bench ]; then
    echo "native program:"
    build-bench/bench/quorvel_bench --quorvel build-bench/quorvel --bare build-bench/bench/bench_bare \
        --headless build-bench/bench/bench_headless --valgrind /nonexistent/valgrind --runs 21 |
        grep -E '^\| (measure|start-up)'
else
    echo "native program: run bash bench/run.sh first (it builds build-bench/)"
fi
