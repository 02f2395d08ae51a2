#!/usr/bin/env bash
# Runs a fuzz target (or all of them, one after another) for SECONDS each:
#   scripts/fuzz.sh TARGET|all SECONDS
# Builds the libFuzzer programs with clang in build-fuzz/. Each run starts from
# the committed corpus (tests/fuzz/corpus/TARGET, read only) and keeps what it
# finds new in build-fuzz/corpus/TARGET; an input that trips a check or a
# sanitizer is written to build-fuzz/artifacts/ and the script fails. Mend it,
# then commit the input into tests/fuzz/corpus/TARGET so that ctest replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(script settings wideformat bubbletext startargs regfile)
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS (targets: ${targets[*]})" >&2
  exit 2
fi
if [ "$1" = all ]; then
  run=("${targets[@]}")
elif [[ " ${targets[*]} " == *" $1 "* ]]; then
  run=("$1")
else
  echo "fuzz.sh: no target \"$1\" (targets: ${targets[*]})" >&2
  exit 2
fi
seconds=$2

scripts/setup.sh
dir=build-fuzz
CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" -j"${QV_JOBS:-6}" --target "${run[@]/#/fuzz_}"

mkdir -p "$dir/artifacts"
status=0
for target in "${run[@]}"; do
  mkdir -p "$dir/corpus/$target"
  dict=()
  [ -f "tests/fuzz/dict/$target.dict" ] && dict=(-dict="tests/fuzz/dict/$target.dict")
  echo "== fuzz $target for ${seconds}s"
  if ! "$dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" \
      "${dict[@]}" \
      "$dir/corpus/$target" "tests/fuzz/corpus/$target" >"$dir/fuzz-$target.log" 2>&1; then
    echo "fuzz $target FAILED; reproducer in $dir/artifacts/, log in $dir/fuzz-$target.log" >&2
    grep -E "ERROR|runtime error|SUMMARY" "$dir/fuzz-$target.log" | head -5 >&2 || true
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$dir/fuzz-$target.log" | tail -2
  fi
done
exit $status
