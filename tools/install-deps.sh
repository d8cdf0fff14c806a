#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, when any is missing.
set -euo pipefail
PKGS="build-essential cmake ninja-build qt6-base-dev libqt6svg6 qt6-translations-l10n libsqlite3-dev sqlite3 libzip-dev libpugixml-dev
libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev python3-openpyxl xvfb xauth"
missing=()
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Устанавливаются недостающие пакеты: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  log=$(mktemp)
  { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1 \
    || { cat "$log" >&2; rm -f "$log"; exit 1; }
  rm -f "$log"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Не хватает пакетов: ${missing[*]}" >&2
  echo "Установите их командой: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
