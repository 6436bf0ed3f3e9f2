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

# Every refusal looks the same: status 2 and one line; a content fault names its place in
# the file, "file: at /json/path: ...".
fresh() { rm -rf "$tmp/content" && cp -r "$content" "$tmp/content"; }
runs=0
# refused NAME FILE-PATTERN TEXT [-F]: the edited copy of the content stops the game at start
# with that one line. An empty FILE-PATTERN skips the "at /path" form (a file that is missing).
refused() {
  runs=$((runs + 1))
  out=$("$bin" --headless --frames 5 --scene scenes/Main.json --content "$tmp/content" \
    --data-dir "$tmp/d$runs" 2>&1)
  status=$?
  [ "$status" -eq 2 ] || fail "$1: status $status, expected 2 ($out)"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$1: more than one line: $out"
  if [ -n "$2" ]; then
    printf '%s\n' "$out" | grep -Eq "^$2: at /[^ ]*: " || fail "$1: not '$2: at /path: ...': $out"
  fi
  printf '%s\n' "$out" | grep -q ${4:-} -- "$3" || fail "$1 message: $out"
}

fresh
echo '{ "levels": [ { "name": "x", "levelID": 1, "tutId": 0, "OrderString": "1-Don-1" }, ' \
     '{ "name": "y", "levelID": 1, "tutId": 0, "OrderString": "1-Don-1" } ] }' > "$tmp/content/levels.json"
refused "bad levels" "levels\.json" "levels.json: at /levels/1/levelID: expected each level id once"

fresh
sed -i 's/"dCode": "Don"/"dCode": 42/' "$tmp/content/dishes/donut.json"
refused "bad dish" "dishes/donut\.json" "at /dCode: expected one of Don, .* found the number 42"

fresh
echo '{ "name": "Main", "nodes": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] }' \
  > "$tmp/content/scenes/Main.json"
refused "bad scene" "scenes/Main\.json" "unknown component type 'Nope'"

fresh
sed -i '0,/"voulme": 0.55/s//"voulme": "loud"/' "$tmp/content/SoundsData.json"
refused "bad sounds entry" "SoundsData\.json" \
  "at /AllSounds/0/voulme: expected a number, found the string \"loud\""

fresh
python3 - "$tmp/content/SoundsData.json" <<'PY'
import json, sys
t = json.load(open(sys.argv[1]))
t["AllSounds"].pop()
json.dump(t, open(sys.argv[1], "w"))
PY
refused "short sounds table" "SoundsData\.json" \
  "SoundsData.json: at /AllSounds: expected one entry per sound (17), found 16"

# The loading screen holds the game scene back until the privacy policy is accepted: a
# fresh run that accepts nothing never starts the game.
"$bin" --headless --frames 120 --content "$content" --data-dir "$tmp/gate" >/dev/null 2>&1 ||
  fail "a run on the loading screen failed"
gated=$(sqlite3 "$tmp/gate/prefs.sqlite" "SELECT count(*) FROM prefs WHERE key = 'GameInitialize'")
[ "$gated" = "0" ] || fail "the game scene started before the privacy policy was accepted"

# The kitchen's needs of the scene and the tables together, settled before play.
kitchen_case() {  # kitchen_case PYTHON-EDIT EXPECTED-TEXT
  fresh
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
            if edit == "tutorial-999" and c["type"] == "TutorialManager" and n["name"] == "DonutCounter":
                c["machineTutList"][0]["allTutDetails"][1]["tutObjId"] = 999
json.dump(scene, open(path, "w"))
PY
  refused "kitchen $1" "scenes/Main\.json" "scenes/Main.json: at $2" -F
}
kitchen_case no-pizza "/DishMachinesHandler/DishMachinesHandler/dishMachines: no counter PizzaCounter, which level 18 orders"
kitchen_case one-wrap-slot "/World/DishMachinesHolder/WrapCounter/DishMachineConfig/slots: counter WrapCounter has 1 slot(s), but a portion of Wap can be offered 4 slot item(s)"
kitchen_case tutorial-999 "/World/DishMachinesHolder/DonutCounter/TutorialManager/machineTutList/0/allTutDetails/1/tutObjId: tutorial 1 step 2 points at object 999, which myTutObjects does not have"

# Recipes the counters' steps cannot cook, and dish templates without what a recipe shows.
fresh
python3 - "$tmp/content/dishes/donut.json" <<'PY'
import json, sys
t = json.load(open(sys.argv[1]))
t["myVarData"][3]["ingCombo"] = [1, 5, 2]  # the sprinkles where the glaze goes
json.dump(t, open(sys.argv[1], "w"))
PY
refused "donut topping before its glaze" "dishes/donut\.json" \
  "dishes/donut.json: at /myVarData/3/ingCombo/1: DonutCounter cannot cook variant 4 (Rainbow Sprinkle): expected a glaze (a tapped ingredient) second, found ingredient 5" -F

fresh
python3 - "$tmp/content/templates/assembly/dishes/BakeryDish.json" <<'PY'
import json, sys
t = json.load(open(sys.argv[1]))
def walk(n):
    for c in n.get("components", []):
        if c["type"] == "DishVariantConfig":
            c["ingrediantsPrefabs"] = c["ingrediantsPrefabs"][:3]
    for k in n.get("children", []):
        walk(k)
walk(t)
json.dump(t, open(sys.argv[1], "w"))
PY
refused "bakery template without the brownie" "templates/assembly/dishes/BakeryDish\.json" \
  "templates/assembly/dishes/BakeryDish.json: at /DishVariantConfig/ingrediantsPrefabs/3: variant 4 of Bak (Fudge Brownie) shows this ingredient object, but the template has only 3 entries" -F

# A drawer without its small notes cannot give every change: the scene is refused.
fresh
python3 - "$tmp/content/scenes/Main.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
for n in scene["nodes"]:
    for c in n.get("components", []):
        if c.get("type") == "CashHandler":
            c["myNotes"] = [m for m in c["myNotes"] if not m["intractiveNote"].endswith(("/1", "/2"))]
json.dump(scene, open(sys.argv[1], "w"))
PY
refused "drawer without small notes" ".*scenes/Main\.json" \
  "the drawer's notes (5, 10, 20, 50, 100) cannot give a change of 11"

# Faults the game used to meet only mid-level (or by crashing) stop it at start.
for case in "number:scenes/Main.json:a number out of range" \
            "controller:anim/Popup.controller.json:cannot be read" \
            "timeline:timelines/PlayToMenu.timeline.json:cannot be read"; do
  IFS=: read -r what file says <<<"$case"
  fresh
  if [ "$what" = number ]; then
    sed -i '0,/"position": \[/s//"position": [1e400, /' "$tmp/content/$file"
  else
    rm "$tmp/content/$file"
  fi
  refused "$what" "" "$file: .*$says"
done

# A folder where a content file belongs is said to be one; the log file has the line too.
fresh
rm "$tmp/content/anim/Popup.controller.json" && mkdir "$tmp/content/anim/Popup.controller.json"
refused "folder for a file" "" "anim/Popup.controller.json: is a folder, expected a file"
grep -qF "anim/Popup.controller.json: is a folder, expected a file" "$tmp/state/carhop/carhop.log" ||
  fail "the content refusal is not in the log file"

# A number saved as text by hand is read as that number.
"$bin" --headless --frames 3 --scene scenes/Main.json --content "$content" \
  --data-dir "$tmp/text" >/dev/null 2>&1 || fail "first run for the text save failed"
sqlite3 "$tmp/text/prefs.sqlite" \
  "INSERT INTO prefs VALUES('HighestLevel', 0, '7') ON CONFLICT(key) DO UPDATE SET value = '7';"
out=$("$bin" --headless --autoplay --levels 1 --frames 600 --content "$content" \
  --data-dir "$tmp/text" 2>&1)
printf '%s\n' "$out" | grep -q "pressed Play on the main menu (level 7)" ||
  fail "a level saved as the text '7' did not start level 7: $(printf '%s\n' "$out" | grep -m1 Play)"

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
