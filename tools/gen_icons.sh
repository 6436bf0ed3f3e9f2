#!/usr/bin/env bash
# Draws every size of the game's icon from packaging/carhop.svg: the hicolor sizes a desktop
# asks for (packaging/icons/N.png, installed under share/icons/hicolor/NxN/apps/) and the
# window's own icon (content/icon.png, found with the rest of the content). Rerun after
# changing the SVG and commit the pictures with it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "gen_icons: rsvg-convert missing (scripts/deps)"; exit 1; }
for n in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$n" -h "$n" packaging/carhop.svg -o "packaging/icons/$n.png"
done
# 64 pixels: what window managers show in task bars and switchers, and small to load.
cp packaging/icons/64.png content/icon.png
