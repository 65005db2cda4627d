#!/usr/bin/env bash
# Core and its tests under address + undefined-behaviour sanitizers with the fuzz targets (clang),
# then the serial-line tests under the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export CC=clang CXX=clang++
bash scripts/build.sh build-asan -DKELMORA_GUI=OFF -DKELMORA_BENCH=OFF -DKELMORA_FUZZ=ON \
    -DKELMORA_SANITIZE=address,undefined
(cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure -j2 -L 'unit|fuzz|e2e')
bash scripts/build.sh build-tsan -DKELMORA_GUI=OFF -DKELMORA_BENCH=OFF -DKELMORA_SANITIZE=thread
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j2 -L 'e2e|serial')
