#!/usr/bin/env bash
# Takes the screenshots in docs/ from the release build: the main menu, the customer car
# pulling up, the order screen half-way through an order and the quit popup (the game scene
# on its own), then the loading screen's privacy popup and the house-ad and rating screens
# (carhop_docshots, beside the game binary).
#   ./tools/shoot_docs.sh [path/to/carhop]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/carhop}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# shot LEVEL FRAMES OUT [options...]: a fresh player at LEVEL, frame FRAMES written to OUT.
shot() {
  local level=$1 frames=$2 out=$3
  shift 3
  rm -rf "$tmp/data" && mkdir -p "$tmp/data"
  if [ "$level" -gt 1 ]; then
    "$bin" --headless --frames 1 --scene scenes/Main.json --data-dir "$tmp/data" >/dev/null
    sqlite3 "$tmp/data/prefs.sqlite" \
      "INSERT OR REPLACE INTO prefs (key, type, value) VALUES ('HighestLevel', 0, $level)"
  fi
  "$bin" --data-dir "$tmp/data" --scene scenes/Main.json --screenshot "$out" \
    --frames "$frames" "$@" >/dev/null
  echo "wrote $out"
}

shot 1 90 docs/main-menu.png
shot 16 150 docs/car-arriving.png --autoplay --seed 2
shot 16 296 docs/order-screen.png --autoplay
shot 1 330 docs/quit-popup.png --autoplay
"$(dirname "$bin")/carhop_docshots" docs
