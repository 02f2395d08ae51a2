#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize, in a separate build
# tree with AddressSanitizer and UndefinedBehaviorSanitizer; with --tsan, in
# build-tsan/ with ThreadSanitizer (any race it reports fails the test).
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: scripts/test.sh [--sanitize | --tsan]" >&2; exit 2; }
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "$#:${1:-}" in
  0:) ;;
  1:--sanitize)
    dir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCHMARKS=OFF) ;;
  1:--tsan)
    dir=build-tsan
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_BENCHMARKS=OFF) ;;
  *) usage ;;
esac
scripts/setup.sh
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
