#!/usr/bin/env bash
# A campaign of the randomized simulation: scripts of a phone's life written
# from seeds, played twice through qvsim and judged by an oracle of the rules.
#
#   scripts/sim.sh [--seeds A-B] [--days N] [--jobs J] [--shard K/N] [--junit FILE]
#                  [--sanitize] [--no-build] [--schedules]
#
# --shard K/N runs the K-th of N slices of the seed range and writes JUnit XML
# (sim-shard-K-of-N.xml unless --junit names the file), so any batch engine can
# spread a campaign. A failing seed is shrunk and saved under tests/sim/found/.
# --sanitize uses the AddressSanitizer build (build-asan/); --no-build skips
# building (for many shards started at once on one tree). --schedules runs
# each life under a thread schedule of its own (qvsim --schedule SEED, with
# the life's seed), so the threads interleave as on a preemptive phone; the
# summary adds the schedules' switch points, hand-overs and priority changes,
# and a failing life's reproducer names its schedule.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=1-200
days=7
jobs=$(nproc)
shard=""
junit=""
build=yes
schedules=no
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds="$2"; shift 2 ;;
    --days) days="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --shard) shard="$2"; shift 2 ;;
    --junit) junit="$2"; shift 2 ;;
    --sanitize) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCHMARKS=OFF); shift ;;
    --no-build) build=no; shift ;;
    --schedules) schedules=yes; shift ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "sim.sh: unknown argument $1 (--help lists them)" >&2; exit 2 ;;
  esac
done
if [ "$build" = yes ]; then
  scripts/setup.sh
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs" --target qvsim qvsimcheck
fi
args=(campaign --qvsim "$dir/tools/qvsim/qvsim" --seeds "$seeds" --days "$days" --jobs "$jobs"
      --found tests/sim/found --expected tests/sim/expected-failures.txt)
[ "$schedules" = no ] || args+=(--schedules)
if [ -n "$shard" ]; then
  args+=(--shard "$shard" --junit "${junit:-sim-shard-${shard%/*}-of-${shard#*/}.xml}")
elif [ -n "$junit" ]; then
  args+=(--junit "$junit")
fi
exec "$dir/tests/sim/qvsimcheck" "${args[@]}"
