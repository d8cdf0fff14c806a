#!/usr/bin/env bash
# Installs what is missing, builds the program (with its demo bases when missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DYM_TESTS=OFF -DYM_BENCH=OFF >/dev/null
cmake --build build --target smetria
# The demo counts eggs (product 14) in pieces of 40 g: a rule the settings carry, not a base.
conf="${XDG_CONFIG_HOME:-$HOME/.config}/smetria/settings.conf"
if ! grep -q '^\[Перевод\]' "$conf" 2>/dev/null; then
  mkdir -p "$(dirname "$conf")"
  printf '\n[Перевод]\nЯйца=14;40;1\n' >>"$conf"
fi
exec ./build/smetria "$@"
