#!/usr/bin/env bash
# A save on a full disk is still the player's progress: a save at level 7 starts level 7,
# read-only, with one line on the console, nothing new beside it and none of the log
# library's own complaints. Needs a small filesystem of its own: run as root, in a mount
# namespace of its own so nothing outlives the test; skipped (77) where that is not possible.
set -u
bin=$1
content=$2
if [ "${CARHOP_IN_NAMESPACE:-}" != 1 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "skipped: needs root and unshare for a full filesystem"
    exit 77
  fi
  # A container may forbid mount namespaces: that is a skip, not a failure.
  unshare -m true 2>/dev/null || { echo "skipped: no mount namespace here"; exit 77; }
  CARHOP_IN_NAMESPACE=1 exec unshare -m "$0" "$@"
fi
tmp=$(mktemp -d)
trap 'umount "$tmp/full" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A save at level 7, made on a roomy disk.
"$bin" --headless --frames 3 --scene scenes/Main.json --content "$content" \
  --data-dir "$tmp/made" >/dev/null 2>&1 || fail "making the save failed"
sqlite3 "$tmp/made/prefs.sqlite" \
  "INSERT INTO prefs VALUES('HighestLevel', 0, 7) ON CONFLICT(key) DO UPDATE SET value = 7;"

mkdir -p "$tmp/full"
mount -t tmpfs -o size=1m tmpfs "$tmp/full" || { echo "skipped: cannot mount a tmpfs"; exit 77; }
mkdir -p "$tmp/full/data" "$tmp/full/state"
cp "$tmp/made/prefs.sqlite" "$tmp/full/data/"
touch "$tmp/full/data/prefs.sqlite.lock"
# Fill what is left.
dd if=/dev/zero of="$tmp/full/filler" bs=4k >/dev/null 2>&1
before=$(ls -A "$tmp/full/data")

# The console is stderr; stdout only reports the frames run.
out=$(XDG_STATE_HOME="$tmp/full/state" "$bin" --headless --frames 3 --scene scenes/Main.json \
  --content "$content" --data-dir "$tmp/full/data" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 0 ] || fail "the run failed ($status): $out"
[ "$(printf '%s\n' "$out" | grep -c '^carhop: Prefs')" -eq 1 ] || fail "not one save line: $out"
printf '%s\n' "$out" | grep -q "cannot be written" || fail "the save line: $out"
printf '%s\n' "$out" | grep -q "LOG ERROR" && fail "the log library spoke: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than one console line: $out"
[ "$(ls -A "$tmp/full/data")" = "$before" ] || fail "files appeared beside the save: $(ls -lA "$tmp/full/data"); console: $out"

# The level the save holds is the level offered.
XDG_STATE_HOME="$tmp/full/state" "$bin" --headless --autoplay --levels 1 --frames 600 \
  --content "$content" --data-dir "$tmp/full/data" >"$tmp/bot.out" 2>&1
grep -q "pressed Play on the main menu (level 7)" "$tmp/bot.out" ||
  fail "level 7 was not offered: $(grep -m1 'pressed Play' "$tmp/bot.out")"
echo "a full disk keeps the save"
