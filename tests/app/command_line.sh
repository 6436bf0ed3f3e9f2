#!/usr/bin/env bash
# Bad command lines as a user types them: each is refused before the game starts, with exit
# status 2 and one line on stderr naming the option, the value given and what it takes.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# arguments | words the one line must contain (grep -F, each separated by ;)
while IFS='|' read -r args expect; do
  [ -z "$args" ] && continue
  # shellcheck disable=SC2086
  out=$(env -u DISPLAY "$bin" --headless $args --data-dir "$tmp/data" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "'$args': status $status, expected 2 ($out)"
  lines=$(printf '%s\n' "$out" | grep -c .)
  [ "$lines" -eq 1 ] || fail "'$args': $lines lines, expected one: $out"
  [ "${#out}" -le 160 ] || fail "'$args': the line is ${#out} characters long: $out"
  IFS=';' read -ra words <<<"$expect"
  for w in "${words[@]}"; do
    printf '%s' "$out" | grep -qF -- "$w" || fail "'$args': no '$w' in: $out"
  done
done <<'TABLE'
--frames -1|--frames;'-1';from 1 to 100000000
--frames 0|--frames;'0';from 1 to 100000000
--frames 1.5|--frames;'1.5'
--frames 99999999999999999999999|--frames;from 1 to 100000000
--frames|--frames;got the option --data-dir
--frames --seed 3|--frames;got the option --seed
--levels 0|--levels;'0';from 1 to 1000
--levels 1000000|--levels;'1000000';from 1 to 1000
--levels x|--levels;'x'
--seed abc|--seed;'abc';from 0 to 18446744073709551615
--seed -1|--seed;'-1';from 0 to 18446744073709551615
--seed 18446744073709551616|--seed;'18446744073709551616'
--seed +5|--seed;'+5'
--window 540x960x3|--window;'540x960x3';from 64 to 8192
--window 10x10|--window;'10x10'
--window 540|--window;'540'
--window x960|--window;'x960'
--quality medium|--quality;'medium';auto, low or high
--quality|--quality;got the option --data-dir
--bogus|unknown option;'--bogus';--help
stray|unexpected argument;'stray'
--content /nonexistent|--content;'/nonexistent';is not a folder
--content /tmp|--content;'/tmp';holds no levels.json
--scene nope.json|--scene;'nope.json';no scene
--scene scenes|--scene;'scenes';is a folder, expected a file
--replay /nonexistent.carhop-rec|--replay;/nonexistent.carhop-rec;cannot be read
TABLE

# A refused content folder or scene leaves nothing behind: no save, no log.
[ -e "$tmp/data/prefs.sqlite" ] && fail "a refused command line left a save"
[ -e "$tmp/state/carhop/carhop.log" ] && fail "a refused command line left a log"

# The help names each option's real default.
"$bin" --help | grep -- "--scene" | grep -qF "default scenes/Loading.json" ||
  fail "--help names the wrong default scene"

# The largest values are taken: the run starts (and the seed does not wrap).
out=$(env -u DISPLAY "$bin" --headless --frames 3 --seed 18446744073709551615 --window 8192x64 \
  --data-dir "$tmp/data" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "largest values: status $status ($out)"
printf '%s' "$out" | grep -qF "seed 18446744073709551615" || fail "the seed was not kept: $out"

# A bot that runs out of frames is not a success.
out=$(env -u DISPLAY "$bin" --headless --autoplay --levels 2 --frames 60 --data-dir "$tmp/data" 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "--frames ran out before the bot was done, yet status 0"
printf '%s' "$out" | grep -qF -- "--frames 60 ran out before the bot finished: 0 of 2" ||
  fail "the frame limit was not reported: $out"

# --post-due-reminders posts and exits, saying what happened: without a save there is nothing
# to post; a reminder that fell due while no notification server listens stays due.
out=$(env -u DISPLAY "$bin" --post-due-reminders --data-dir "$tmp/none" 2>&1)
[ $? -eq 0 ] || fail "--post-due-reminders without a save: $out"
printf '%s' "$out" | grep -qF "no reminders to post" || fail "no save, yet: $out"
[ ! -e "$tmp/none" ] || fail "--post-due-reminders made a save"
env -u DISPLAY "$bin" --headless --frames 3 --data-dir "$tmp/remind" >/dev/null 2>&1
sqlite3 "$tmp/remind/prefs.sqlite" "CREATE TABLE IF NOT EXISTS reminders (id INTEGER PRIMARY KEY, \
  channel TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL, small_icon TEXT NOT NULL, \
  large_icon TEXT NOT NULL, fire_time INTEGER NOT NULL, delivered INTEGER NOT NULL DEFAULT 0); \
  INSERT INTO reminders VALUES (1, 'channel_id_getback', 'Donut Dream Drive!', 'x', '', \
  'icon_0', 1, 0)"
post() {
  env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$tmp/norun" \
    "$bin" --post-due-reminders --data-dir "$tmp/remind" 2>&1
}
out=$(post)
[ $? -eq 1 ] || fail "--post-due-reminders with no server took it: $out"
printf '%s' "$out" | grep -qF "1 due, the notification service did not take them (see the log" ||
  fail "no server, yet: $out"
[ "$(sqlite3 "$tmp/remind/prefs.sqlite" "SELECT delivered FROM reminders WHERE id = 1")" = 0 ] ||
  fail "a reminder nobody took was marked posted"
# Not due yet: nothing to do, and it says so.
sqlite3 "$tmp/remind/prefs.sqlite" "UPDATE reminders SET fire_time = 4000000000"
out=$(post)
[ $? -eq 0 ] || fail "--post-due-reminders with nothing due: $out"
[ "$out" = "carhop: nothing due" ] || fail "nothing due, yet: $out"
# A save the player made read-only is named so, and left as it is.
sqlite3 "$tmp/remind/prefs.sqlite" "UPDATE reminders SET fire_time = 1"
chmod a-w "$tmp/remind/prefs.sqlite"
out=$(post)
[ $? -eq 1 ] || fail "--post-due-reminders on a read-only save: $out"
printf '%s' "$out" | grep -qF "is read-only" || fail "read-only save, yet: $out"
printf '%s' "$out" | grep -qF "cannot be read" && fail "a read-only save named unreadable: $out"
chmod u+w "$tmp/remind/prefs.sqlite"

help=$("$bin" --help)
[ $? -eq 0 ] || fail "--help did not exit with 0"
for opt in --verbose --debug --post-due-reminders F11 Escape carhop.log; do
  printf '%s' "$help" | grep -qF -- "$opt" || fail "--help does not mention $opt"
done

[ "$failures" -eq 0 ] || exit 1
echo "ok"
