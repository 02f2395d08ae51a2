#!/usr/bin/env bash
# Builds qvsim and plays the bundled demo: the handset's events with the
# demo's narration, then a line for each expectation met.
#   scripts/demo.sh           the events view
#   scripts/demo.sh --trace   everything: the service's trace as well
#   scripts/demo.sh --serve [[ADDR:]PORT]   the demo's Clock in the visual handset
#                             (demo/served.qv, in the events view), left ten seconds
#                             before the first alarm rings; the address is printed last
# It builds only the service, the handset and qvsim (no tests), in build-demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
view=(--events)
serve_at=""
case "${1:-}" in
  "") ;;
  --trace) view=() ;;
  --serve) serve_at="${2:-127.0.0.1:0}" ;;
  *) echo "usage: scripts/demo.sh [--trace | --serve [[ADDR:]PORT]]" >&2; exit 2 ;;
esac
scripts/setup.sh --demo
# cmake's chatter is left out, but not what it could not find (readline
# for the prompt's line editing, say).
configured=$(cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQV_BENCHMARKS=OFF)
grep -i "not found" <<<"$configured" >&2 || true
cmake --build build-demo -j"$(nproc)" --target qvsim
[ -n "$serve_at" ] && exec ./build-demo/tools/qvsim/qvsim --serve "$serve_at" --events demo/served.qv
exec ./build-demo/tools/qvsim/qvsim "${view[@]}" --summary demo/demo.qv
