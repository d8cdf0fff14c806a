#!/usr/bin/env bash
# Installs what is missing, builds the program (with its demo bases when missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DYM_TESTS=OFF -DYM_BENCH=OFF >/dev/null
cmake --build build --target smetria
exec ./build/smetria "$@"
