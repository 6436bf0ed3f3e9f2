#!/usr/bin/env bash
# The window as a desktop sees it (under Xvfb): its title and class are the menu entry's Name
# and StartupWMClass, so a dock groups the window under the entry's icon, and it carries the
# icon itself (_NET_WM_ICON, the 64-pixel picture from content/icon.png, which xprop draws).
#   window.sh BIN DESKTOP_FILE
set -u
bin=$1
desktop=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for tool in xvfb-run xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps)"; exit 1; }
done
name=$(sed -n 's/^Name=//p' "$desktop")
class=$(sed -n 's/^StartupWMClass=//p' "$desktop")

# A real X window, whatever driver the test run itself uses (offscreen, usually).
export BIN="$bin" TMP="$tmp" NAME="$name"
xvfb-run -a -s "-screen 0 800x1000x24" bash -c '
  XDG_STATE_HOME="$TMP/state" ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    "$BIN" --frames 3000 --data-dir "$TMP/data" >"$TMP/game.log" 2>&1 &
  game=$!
  id=""
  for _ in $(seq 1 600); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$NAME\"" | head -1 | awk "{print \$1}")
    [ -n "$id" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$id" ]; then
    # The title comes with the window, the icon a moment later (once the GL context is up).
    for _ in $(seq 1 300); do
      xprop -id "$id" -notype _NET_WM_ICON 2>/dev/null | grep -q "Icon (" && break
      kill -0 "$game" 2>/dev/null || break
      sleep 0.1
    done
    xprop -id "$id" WM_NAME WM_CLASS >"$TMP/props"
    xprop -id "$id" -notype _NET_WM_ICON | head -c 200 >>"$TMP/props"
  fi
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  true'
[ -s "$tmp/props" ] || { echo "FAIL: no window titled '$name' came up: $(cat "$tmp/game.log")"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
grep -qE "^WM_NAME\([A-Z0-9_]+\) = \"$name\"$" "$tmp/props" || fail "title: $(cat "$tmp/props")"
grep -qF "WM_CLASS(STRING) = \"$class\", \"$class\"" "$tmp/props" || fail "class: $(cat "$tmp/props")"
grep -qF "Icon (64 x 64)" "$tmp/props" || fail "icon: $(cat "$tmp/props")"
[ "$failures" -eq 0 ] || exit 1
echo "ok"
