#!/usr/bin/env bash
# The game binary as a user meets it: bad content is refused with status 2 and one line
# naming the file, progress survives quitting and starting again, --help lists the options.
set -u
bin=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$content" "$tmp/content"
echo '{ "levels": [ { "name": "x", "levelID": 1, "tutId": 0, "OrderString": "1-Don-1" }, ' \
     '{ "name": "y", "levelID": 1, "tutId": 0, "OrderString": "1-Don-1" } ] }' > "$tmp/content/levels.json"
out=$("$bin" --headless --frames 5 --content "$tmp/content" --data-dir "$tmp/d1" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "bad levels: status $status, expected 2 ($out)"
# Every bad content file is reported the same way: one line, "file: at /json/path: ...".
one_style() {
  [ "$(printf '%s\n' "$2" | wc -l)" -eq 1 ] || fail "$1: more than one line: $2"
  printf '%s\n' "$2" | grep -Eq "^$3: at /[^ ]*: " || fail "$1: not '$3: at /path: ...': $2"
}
one_style "bad levels" "$out" "levels\.json"
echo "$out" | grep -q "levels.json: at /levels/1/levelID: expected each level id once" ||
  fail "bad levels message: $out"

rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"
sed -i 's/"dCode": "Don"/"dCode": 42/' "$tmp/content/dishes/donut.json"
out=$("$bin" --headless --frames 5 --content "$tmp/content" --data-dir "$tmp/d4" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "bad dish: status $status, expected 2 ($out)"
one_style "bad dish" "$out" "dishes/donut\.json"
echo "$out" | grep -q "at /dCode: expected one of Don, .* found the number 42" ||
  fail "bad dish message: $out"

rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"
echo '{ "name": "Main", "nodes": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] }' \
  > "$tmp/content/scenes/Main.json"
out=$("$bin" --headless --frames 5 --content "$tmp/content" --data-dir "$tmp/d2" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "bad scene: status $status, expected 2"
echo "$out" | grep -q "unknown component type 'Nope'" || fail "bad scene message: $out"
one_style "bad scene" "$out" "scenes/Main\.json"

rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"
sed -i '0,/"voulme": 0.55/s//"voulme": "loud"/' "$tmp/content/SoundsData.json"
out=$("$bin" --headless --frames 5 --content "$tmp/content" --data-dir "$tmp/d5" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "bad sounds entry: status $status, expected 2 ($out)"
one_style "bad sounds entry" "$out" "SoundsData\.json"
echo "$out" | grep -q "at /AllSounds/0/voulme: expected a number, found the string \"loud\"" ||
  fail "bad sounds entry message: $out"

rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"
python3 - "$tmp/content/SoundsData.json" <<'PY'
import json, sys
t = json.load(open(sys.argv[1]))
t["AllSounds"].pop()
json.dump(t, open(sys.argv[1], "w"))
PY
out=$("$bin" --headless --frames 5 --content "$tmp/content" --data-dir "$tmp/d3" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "short sounds table: status $status, expected 2"
echo "$out" | grep -q "SoundsData.json: at /AllSounds: expected one entry per sound (17), found 16" ||
  fail "short sounds table message: $out"
one_style "short sounds table" "$out" "SoundsData\.json"

# The loading screen holds the game scene back until the privacy policy is accepted: a
# fresh run that accepts nothing never starts the game.
"$bin" --headless --frames 120 --content "$content" --data-dir "$tmp/gate" >/dev/null 2>&1 ||
  fail "a run on the loading screen failed"
gated=$(sqlite3 "$tmp/gate/prefs.sqlite" "SELECT count(*) FROM prefs WHERE key = 'GameInitialize'")
[ "$gated" = "0" ] || fail "the game scene started before the privacy policy was accepted"

# The kitchen's needs of the scene and the tables together, settled before play.
kitchen_case() {  # kitchen_case PYTHON-EDIT EXPECTED-TEXT
  rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"
  python3 - "$tmp/content/scenes/Main.json" "$1" <<'PY'
import json, sys
path, edit = sys.argv[1], sys.argv[2]
scene = json.load(open(path))
def walk(n):
    yield n
    for c in n.get("children", []):
        yield from walk(c)
for top in scene["nodes"]:
    for n in walk(top):
        for c in n.get("components", []):
            if edit == "no-pizza" and c["type"] == "DishMachinesHandler":
                c["dishMachines"] = [m for m in c["dishMachines"] if not m.endswith("PizzaCounter")]
            if edit == "one-wrap-slot" and c["type"] == "DishMachineConfig" and c["myName"] == "WrapCounter":
                c["slots"] = c["slots"][:1]
json.dump(scene, open(path, "w"))
PY
  out=$("$bin" --headless --frames 5 --content "$tmp/content" --data-dir "$tmp/k-$1" 2>&1)
  status=$?
  [ "$status" -eq 2 ] || fail "kitchen $1: status $status, expected 2 ($out)"
  one_style "kitchen $1" "$out" "$tmp/content/scenes/Main\.json"
  echo "$out" | grep -qF "$tmp/content/scenes/Main.json: at $2" || fail "kitchen $1 message: $out"
}
kitchen_case no-pizza "/DishMachinesHandler/DishMachinesHandler/dishMachines: no counter PizzaCounter, which level 18 orders"
kitchen_case one-wrap-slot "/World/DishMachinesHolder/WrapCounter/DishMachineConfig/slots: counter WrapCounter has 1 slot(s), but a portion of Wap can be offered 4 slot item(s)"

# A drawer without its small notes cannot give every change: the scene is refused.
rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"
python3 - "$tmp/content/scenes/Main.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
for n in scene["nodes"]:
    for c in n.get("components", []):
        if c.get("type") == "CashHandler":
            c["myNotes"] = [m for m in c["myNotes"] if not m["intractiveNote"].endswith(("/1", "/2"))]
json.dump(scene, open(sys.argv[1], "w"))
PY
out=$("$bin" --headless --frames 5 --content "$tmp/content" --data-dir "$tmp/d4" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "drawer without small notes: status $status, expected 2 ($out)"
one_style "drawer without small notes" "$out" ".*scenes/Main\.json"
echo "$out" | grep -q "the drawer's notes (5, 10, 20, 50, 100) cannot give a change of 11" ||
  fail "drawer without small notes message: $out"

# Faults the game used to meet only mid-level (or by crashing) stop it at start.
for case in "number:scenes/Main.json:a number out of range" \
            "controller:anim/Popup.controller.json:cannot be read" \
            "timeline:timelines/PlayToMenu.timeline.json:cannot be read"; do
  IFS=: read -r what file says <<<"$case"
  rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"
  if [ "$what" = number ]; then
    sed -i '0,/"position": \[/s//"position": [1e400, /' "$tmp/content/$file"
  else
    rm "$tmp/content/$file"
  fi
  out=$("$bin" --headless --frames 5 --scene scenes/Main.json --content "$tmp/content" \
    --data-dir "$tmp/d6" 2>&1)
  status=$?
  [ "$status" -eq 2 ] || fail "$what: status $status, expected 2 ($out)"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$what: more than one line: $out"
  echo "$out" | grep -q "$file: .*$says" || fail "$what message: $out"
done

# A save from a newer version is read and left exactly as it was.
"$bin" --headless --frames 3 --scene scenes/Main.json --content "$content" \
  --data-dir "$tmp/newer" >/dev/null 2>&1 ||
  fail "first run for the newer save failed"
sqlite3 "$tmp/newer/prefs.sqlite" "PRAGMA user_version = 2;"
before=$(sha1sum < "$tmp/newer/prefs.sqlite")
out=$("$bin" --headless --frames 3 --scene scenes/Main.json --content "$content" \
  --data-dir "$tmp/newer" 2>&1) ||
  fail "a newer save stopped the game: $out"
[ "$(sha1sum < "$tmp/newer/prefs.sqlite")" = "$before" ] || fail "the newer save was changed"
ls "$tmp/newer" | grep -q corrupt && fail "the newer save was moved aside"

for run in 1 2 3; do
  "$bin" --headless --frames 3 --scene scenes/Main.json --content "$content" \
    --data-dir "$tmp/keep" >/dev/null 2>&1 ||
    fail "run $run of a good game failed"
done
starts=$(sqlite3 "$tmp/keep/prefs.sqlite" "SELECT value FROM prefs WHERE key = 'GameInitialize'")
[ "$starts" = "3" ] || fail "the start counter after three runs is '$starts', expected 3"

help=$("$bin" --help)
for opt in --headless --autoplay --frames --seed --data-dir --content --screenshot --window --stats --offline; do
  echo "$help" | grep -q -- "$opt" || fail "--help does not list $opt"
done
echo "ok"
