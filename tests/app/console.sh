#!/usr/bin/env bash
# What a player sees on the console and what the log file keeps: the game's diagnostics go to
# $XDG_STATE_HOME/carhop/carhop.log only (the console gets them with --verbose); things the
# player must know, such as progress not being saved, reach the console headless too.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"
log="$tmp/state/carhop/carhop.log"
fail() { echo "FAIL: $*"; exit 1; }

# A windowed run through the order screen (offscreen, with whatever sound the machine has).
# Without a sound device the one line that says so is all the console may show.
err=$(env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=offscreen "$bin" --autoplay --levels 1 \
  --data-dir "$tmp/data" 2>&1 >/dev/null)
[ $? -eq 0 ] || fail "windowed bot run failed: $err"
rest=$(printf '%s\n' "$err" | grep -v '^carhop: Audio device unavailable: .*; continuing without sound$' | grep .)
[ -z "$rest" ] || fail "the windowed run printed more than the sound line: $err"
[ "$(printf '%s\n' "$err" | grep -c .)" -le 1 ] || fail "more than one line: $err"
grep -qF "[error] Plus Btn Pressed" "$log" || fail "the log file lacks the plus diagnostic"
grep -qF "[error] Required items are mached" "$log" || fail "the log file lacks the tick diagnostic"

# --verbose shows the same diagnostics on the console.
err=$(env -u DISPLAY "$bin" --headless --autoplay --levels 1 --verbose --data-dir "$tmp/data" 2>&1 >/dev/null)
printf '%s' "$err" | grep -qF "Plus Btn Pressed" || fail "--verbose did not show the diagnostics: $err"

# Headless with a data dir that is a file: one line says progress is not saved.
touch "$tmp/not-a-folder"
err=$(env -u DISPLAY "$bin" --headless --frames 5 --data-dir "$tmp/not-a-folder" 2>&1 >/dev/null)
[ $? -eq 0 ] || fail "a data dir that is a file stopped the game"
[ "$(printf '%s\n' "$err" | grep -c .)" -eq 1 ] || fail "expected one line, got: $err"
printf '%s' "$err" | grep -qF "will not be saved" || fail "no line about saving: $err"

# A damaged save moved aside: one line naming where it went.
mkdir -p "$tmp/damaged" && echo "not a database, just text that is long enough" > "$tmp/damaged/prefs.sqlite"
err=$(env -u DISPLAY "$bin" --headless --frames 5 --data-dir "$tmp/damaged" 2>&1 >/dev/null)
[ "$(printf '%s\n' "$err" | grep -c .)" -eq 1 ] || fail "damaged save: expected one line, got: $err"
printf '%s' "$err" | grep -qF "moved it to $tmp/damaged/prefs.sqlite.corrupt-" || fail "damaged save: $err"

# A read-only save with progress: read, one line, the file untouched. (The game scene is
# opened directly: behind the loading screen it would wait for the privacy policy.)
env -u DISPLAY "$bin" --headless --frames 3 --scene scenes/Main.json --data-dir "$tmp/ro" >/dev/null 2>&1
sqlite3 "$tmp/ro/prefs.sqlite" "UPDATE prefs SET value = 7 WHERE key = 'GameInitialize'"
chmod a-w "$tmp/ro/prefs.sqlite"
before=$(sha256sum < "$tmp/ro/prefs.sqlite")
err=$(env -u DISPLAY "$bin" --headless --frames 3 --scene scenes/Main.json --data-dir "$tmp/ro" 2>&1 >/dev/null)
[ "$(printf '%s\n' "$err" | grep -c .)" -eq 1 ] || fail "read-only save: expected one line, got: $err"
printf '%s' "$err" | grep -qF "changes will not be saved" || fail "read-only save: $err"
[ "$(sha256sum < "$tmp/ro/prefs.sqlite")" = "$before" ] || fail "the read-only save was written"
grep -qF "App-open ad due at start 7" "$log" || fail "the read-only save's start counter was not read"
echo "ok"
