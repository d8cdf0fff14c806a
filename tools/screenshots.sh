#!/usr/bin/env bash
# The README's pictures of the first day (docs/day_menu.png, docs/day_card.png, docs/day_menudoc.png,
# docs/day_naryad.png): the program driven by tests/day/shots on a virtual display with a window
# manager, and the documents it wrote shown by the office suite (converted headless to PDF, their
# pages to PNG). Every page of every document of the day is kept in build-shots/pages to be
# looked at: <document>-<page>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v openbox >/dev/null || need+=(openbox)
command -v soffice >/dev/null || need+=(libreoffice-calc)
command -v pdftoppm >/dev/null || need+=(poppler-utils)
if ((${#need[@]})); then
  sudo_=""
  [[ $(id -u) -ne 0 ]] && sudo_=sudo
  $sudo_ apt-get update -qq
  $sudo_ apt-get install -y -qq "${need[@]}"
fi
cmake -S . -B build-shots -G Ninja -DCMAKE_BUILD_TYPE=Release -DYM_BENCH=OFF >/dev/null
cmake --build build-shots --target day_shots
out=$(mktemp -d)
trap 'kill "${wm:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$out"' EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
sleep 1
DISPLAY=$display openbox &
wm=$!
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb ./build-shots/tests/day_shots "$out"
mkdir -p docs
cp "$out/menu.png" docs/day_menu.png
soffice -env:UserInstallation=file://"$out/profile" --headless --convert-to pdf --outdir "$out" "$out"/*.xlsx >/dev/null
pages=build-shots/pages
rm -rf "$pages"
mkdir -p "$pages"
for pdf in "$out"/*.pdf; do
  pdftoppm -png -r 90 "$pdf" "$pages/$(basename "$pdf" .pdf)"
done
# The lunch's book of cards, the lunch's menu and the purchase order: their first pages.
pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$out/cards-2.pdf" docs/day_card
pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$out/menu-2.pdf" docs/day_menudoc
pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$out/naryad.pdf" docs/day_naryad
echo "docs/day_menu.png docs/day_card.png docs/day_menudoc.png docs/day_naryad.png; every page in $pages"
