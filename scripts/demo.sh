#!/usr/bin/env bash
# Builds qvsim and plays the bundled demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target qvsim
./build/tools/qvsim/qvsim demo/demo.qv
