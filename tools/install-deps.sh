#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, when any is missing.
# With --tests it also makes the ru_RU.UTF-8 locale and installs LibreOffice, which the tests
# use to recalculate the documents; a failure there is said and leaves those tests to skip, it
# does not stop the run.
set -euo pipefail
PKGS="build-essential cmake ninja-build qt6-base-dev libqt6svg6 qt6-translations-l10n libsqlite3-dev sqlite3 libzip-dev libpugixml-dev
libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev python3-openpyxl xvfb xauth"
OFFICE="libreoffice-calc-nogui"

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# install PACKAGES...: apt-get as root, through sudo otherwise; its log is shown on failure.
updated=0
install() {
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    local log rc=0
    log=$(mktemp)
    { { [ $updated -eq 1 ] || apt-get update -qq; } && apt-get install -y -qq --no-install-recommends "$@"; } >"$log" 2>&1 || rc=$?
    [ $rc -eq 0 ] && updated=1 || cat "$log" >&2
    rm -f "$log"
    return $rc
  elif command -v sudo >/dev/null 2>&1; then
    { [ $updated -eq 1 ] || sudo apt-get update -qq; } && sudo apt-get install -y -qq --no-install-recommends "$@" && updated=1
  else
    echo "Не хватает пакетов: $*" >&2
    echo "Установите их командой: sudo apt-get install $*" >&2
    return 1
  fi
}

# shellcheck disable=SC2086
mapfile -t missing < <(missing_of $PKGS)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Устанавливаются недостающие пакеты: ${missing[*]}"
  install "${missing[@]}"
fi

if [ "${1:-}" = "--tests" ]; then
  mapfile -t missing < <(missing_of $OFFICE)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Устанавливается LibreOffice для проверки документов: ${missing[*]}"
    install "${missing[@]}" ||
      echo "LibreOffice не установлен: тесты пересчёта документов будут пропущены" >&2
  fi
  # The tests read numbers under a Russian user's locale too.
  if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
    echo "Создаётся локаль ru_RU.UTF-8 для проверки чисел"
    { mapfile -t missing < <(missing_of locales); [ ${#missing[@]} -eq 0 ] || install "${missing[@]}"; } &&
      if [ "$(id -u)" -eq 0 ]; then localedef -i ru_RU -f UTF-8 ru_RU.UTF-8; else sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8; fi ||
      echo "Локаль ru_RU.UTF-8 не создана: проверка чисел в ней будет пропущена" >&2
  fi
fi
exit 0
