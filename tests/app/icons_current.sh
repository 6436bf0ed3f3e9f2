#!/usr/bin/env bash
# The committed icons are what tools/gen_icons.sh draws from packaging/carhop.svg: it is rerun
# on a scratch copy, and a picture that comes out different fails with the script to rerun.
#   icons_current.sh SOURCE_DIR
set -u
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/content"
cp -a "$src/tools" "$src/packaging" "$tmp/"
cp "$src/content/icon.png" "$tmp/content/"
out=$("$tmp/tools/gen_icons.sh" 2>&1) || { echo "FAIL: tools/gen_icons.sh: $out"; exit 1; }
fail=0
for f in $(cd "$src" && ls packaging/icons/*.png) content/icon.png; do
  cmp -s "$tmp/$f" "$src/$f" ||
    { echo "FAIL: $f differs from what tools/gen_icons.sh draws: rerun it and commit the pictures"; fail=1; }
done
for f in "$tmp"/packaging/icons/*.png; do
  [ -f "$src/packaging/icons/$(basename "$f")" ] ||
    { echo "FAIL: packaging/icons/$(basename "$f") is drawn but not committed"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "ok"
exit $fail
