#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=detect_leaks=0
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYM_SANITIZE=ON >/dev/null
cmake --build build-test
cd build-test
ctest --output-on-failure --no-tests=error -j "$(nproc)"
