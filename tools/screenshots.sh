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
# The lunch's book of cards, the lunch's menu and the purchase order: their first pages, cut to
# what is printed on them (the box of the grey map's darker pixels, with a margin), so that the
# README shows them at a readable size (the card, fitted to a portrait page, at a finer resolution).
for doc in cards-2:day_card:130 menu-2:day_menudoc:100 naryad:day_naryad:100; do
  IFS=: read -r book picture dpi <<<"$doc"
  pdf="$out/$book.pdf"
  pdftoppm -gray -r "$dpi" -f 1 -l 1 -singlefile "$pdf" "$out/grey"
  read -r x y w h < <(python3 -c '
import sys
magic, width, height, rest = open(sys.argv[1], "rb").read().split(maxsplit=3)
w, h = int(width), int(height)
data = rest[4:]  # "255" and one blank
light = bytes(255 if b >= 240 else 0 for b in range(256))
rows, left, right = [], w, 0
for r in range(h):
    line = data[r * w:(r + 1) * w].translate(light)
    if line.count(0):
        rows.append(r)
        left = min(left, w - len(line.lstrip(b"\xff")))
        right = max(right, len(line.rstrip(b"\xff")))
m = 16
x, y = max(0, left - m), max(0, rows[0] - m)
print(x, y, min(w, right + m) - x, min(h, rows[-1] + m) - y)
' "$out/grey.pgm")
  pdftoppm -png -r "$dpi" -f 1 -l 1 -x "$x" -y "$y" -W "$w" -H "$h" -singlefile "$pdf" "docs/$picture"
done
echo "docs/day_menu.png docs/day_card.png docs/day_menudoc.png docs/day_naryad.png; every page in $pages"
