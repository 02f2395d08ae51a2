#!/usr/bin/env bash
# Builds the benchmarks in Release (build-release/) and runs them. qv_bench
# prints each goal as a ratio of two sides measured in the same run (or a
# figure against its limit); arguments go to qv_bench (--benchmark_filter=...).
# With valgrind installed it then counts, with callgrind, the instructions a
# key event and a tap cost in the installed hook procedure against a bare
# CallNextHookEx pass, and a message of the idle day against the bare
# min-heap loop. Then, with node, chromium and the browser test's packages
# there, it prints the served page's figures in headless chromium
# (tests/browser/pagebench.mjs): first draw with 2,000 and 20,000 lines of
# history, a Dismiss with 100 bubbles stacked, the page's memory.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${QV_BENCH_DIR:-build-release}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j"${QV_BUILD_JOBS:-6}" --target qv_bench qvsim
bench="$dir/tests/qv_bench"
"$bench" "$@"

if command -v node >/dev/null 2>&1 && [ -d tests/browser/node_modules/puppeteer-core ]; then
  (cd tests/browser && QVSIM="../../$dir/tools/qvsim/qvsim" node pagebench.mjs)
else
  echo "PAGE figures: not measured (no node, or the browser test's packages are not installed)"
fi

if ! command -v valgrind >/dev/null 2>&1; then
  echo "RATIO hook instructions: not measured (no valgrind)"
  exit 0
fi
events=2000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Instructions per event of one counted side: only qvbench::RunCounted and
# what it calls are collected.
count() {
  local n=${2:-$events}
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" --collect-atstart=no \
    --toggle-collect='qvbench::RunCounted(*' "$bench" --count-instructions "$1" "$n" >/dev/null 2>&1
  awk -v n="$n" '/^summary:/ { printf "%.0f", $2 / n; exit }' "$work/$1.out"
}
bare=$(count bare-pass)
for side in key tap; do
  hook=$(count "hook-$side")
  awk -v h="$hook" -v b="$bare" -v s="$side" 'BEGIN {
    r = h / b
    printf "RATIO %s event through the installed hook procedure against a bare CallNextHookEx pass (instructions, callgrind): action hook %d vs bare pass %d instructions/event = %.1fx (goal within 15x: %s)\n",
      s, h, b, r, (r <= 15 ? "met" : "NOT met") }'
done
handset=$(count idle-handset 20000)
loop=$(count idle-bare 20000)
awk -v h="$handset" -v b="$loop" 'BEGIN {
  printf "RATIO idle day of a one-second timer (instructions, callgrind): handset %d vs bare min-heap loop %d instructions/message = %.1fx (goal within 10x: %s)\n",
    h, b, h / b, (h / b <= 10 ? "met" : "NOT met") }'
