#!/usr/bin/env bash
# Screenshots of the main menu, the order screen and the quit popup at the window sizes the
# layout must hold at, portrait 360x640 to 1080x1920 and landscape 960x540 and 1920x1080,
# into docs/layouts/. Look at every one after a change to the UI.
#   ./tools/shoot_layouts.sh [path/to/carhop]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/carhop}
out=docs/layouts
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"
mkdir -p "$out"

# shot NAME SIZE LEVEL FRAMES [options...]: a fresh player at LEVEL, frame FRAMES of a window
# of SIZE written to docs/layouts/NAME-SIZE.png.
shot() {
  local name=$1 size=$2 level=$3 frames=$4
  shift 4
  local data="$tmp/$name-$size"
  mkdir -p "$data"
  if [ "$level" -gt 1 ]; then
    "$bin" --headless --frames 1 --data-dir "$data" >/dev/null
    sqlite3 "$data/prefs.sqlite" \
      "INSERT OR REPLACE INTO prefs (key, type, value) VALUES ('HighestLevel', 0, $level)"
  fi
  "$bin" --data-dir "$data" --window "$size" --screenshot "$out/$name-$size.png" \
    --frames "$frames" "$@" >/dev/null
  echo "wrote $out/$name-$size.png"
}

for size in 360x640 540x960 1080x1920 960x540 1920x1080; do
  shot main-menu "$size" 1 90 &
  shot order-screen "$size" 16 296 --autoplay &
  shot quit-popup "$size" 1 330 --autoplay &
  wait
done
