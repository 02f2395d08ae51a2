#!/usr/bin/env bash
# Builds qvsim and plays the bundled demo: the handset's events with the
# demo's narration, then a line for each expectation met.
#   scripts/demo.sh           the events view
#   scripts/demo.sh --trace   everything: the service's trace as well
# It builds only the service, the handset and qvsim (no tests), in build-demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
view=(--events)
case "${1:-}" in
  "") ;;
  --trace) view=() ;;
  *) echo "usage: scripts/demo.sh [--trace]" >&2; exit 2 ;;
esac
scripts/setup.sh --demo
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQV_BENCHMARKS=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target qvsim
exec ./build-demo/tools/qvsim/qvsim "${view[@]}" --summary demo/demo.qv
