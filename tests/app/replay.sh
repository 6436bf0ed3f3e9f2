#!/usr/bin/env bash
# Recordings replay a run exactly: a windowed bot round played back headless ends with the
# same save, byte for byte, and the same level line; a storm of random pointer events plays
# back to the same state every time; a recording from another build is refused by name.
set -u
bin=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"
fail() { echo "FAIL: $*"; exit 1; }

# A windowed bot round (the offscreen driver stands in for a display).
"$bin" --autoplay --levels 1 --seed 11 --quality low --window 240x427 --content "$content" --data-dir "$tmp/played" \
  --record "$tmp/round.carhop-rec" >"$tmp/played.out" 2>&1 || fail "the recorded round failed: $(cat "$tmp/played.out")"
"$bin" --replay "$tmp/round.carhop-rec" --content "$content" --data-dir "$tmp/replayed" \
  >"$tmp/replayed.out" 2>&1 || fail "the replay failed: $(cat "$tmp/replayed.out")"
cmp -s "$tmp/played/prefs.sqlite" "$tmp/replayed/prefs.sqlite" ||
  fail "the replayed save differs from the played one"
played=$(grep '^level 1:' "$tmp/played.out")
replayed=$(grep '^level 1:' "$tmp/replayed.out")
[ -n "$played" ] || fail "the recorded round printed no level line: $(cat "$tmp/played.out")"
[ "$played" = "$replayed" ] || fail "level lines differ: '$played' vs '$replayed'"

# A windowed run keeps its recording in the state folder without being asked.
[ -s "$tmp/state/carhop/last-run.carhop-rec" ] &&
  fail "a run with --record also wrote the default recording"
"$bin" --frames 30 --content "$content" --data-dir "$tmp/plain" >/dev/null 2>&1 ||
  fail "a plain windowed run failed"
[ -s "$tmp/state/carhop/last-run.carhop-rec" ] || fail "no recording kept in the state folder"

# The replay writes into an empty folder only: a save there is somebody's progress.
out=$("$bin" --replay "$tmp/round.carhop-rec" --content "$content" --data-dir "$tmp/played" 2>&1)
[ $? -eq 2 ] || fail "a replay over an existing save was not refused: $out"
printf '%s\n' "$out" | grep -q "already holds a save" || fail "refusal: $out"

# Another build's recording says so and stops.
sed '0,/^build=.*/s//build=0.0.1 (0000000)/' "$tmp/round.carhop-rec" >"$tmp/other.carhop-rec"
out=$("$bin" --replay "$tmp/other.carhop-rec" --content "$content" --data-dir "$tmp/other" 2>&1)
[ $? -eq 2 ] || fail "another build's recording was played: $out"
printf '%s\n' "$out" | grep -q "was recorded by carhop 0.0.1 (0000000)" || fail "refusal: $out"

# A storm of random pointer events, about 93 a frame, on this build's header: played twice,
# the same save and the same output. The test run plays 50,000 of them (under the sanitizers
# an event costs a quarter of a millisecond); STORM_EVENTS=1000000 plays the full million.
events=${STORM_EVENTS:-50000}
frames=$(python3 - "$tmp/round.carhop-rec" "$tmp/storm.carhop-rec" "$events" <<'PY'
import random, struct, sys
src, dst, events = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(src, "rb").read()
end = data.index(b"\n\n") + 2
lines = data[:end].decode().splitlines()
keep = [l for l in lines if l and not l.startswith(("autoplay=", "save=", "save-bytes=", "wal-bytes="))]
head = "\n".join(keep) + "\nautoplay=0\nsave=0\nsave-bytes=0\nwal-bytes=0\n\n"
def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)
rng = random.Random(5)
body = bytearray()
per_frame, left, frames = 93, events, 0
while left > 0:
    for _ in range(min(per_frame, left)):
        body += b"P" + bytes([rng.randrange(3)]) + struct.pack("<ff", rng.uniform(-20, 560), rng.uniform(-20, 980))
    left -= per_frame
    body += b"E" + varint(1)
    frames += 1
open(dst, "wb").write(head.encode() + bytes(body))
print(frames)
PY
)
for run in a b; do
  "$bin" --replay "$tmp/storm.carhop-rec" --content "$content" --data-dir "$tmp/storm-$run" \
    >"$tmp/storm-$run.out" 2>&1 || fail "storm replay $run failed: $(tail -3 "$tmp/storm-$run.out")"
done
cmp -s "$tmp/storm-a/prefs.sqlite" "$tmp/storm-b/prefs.sqlite" || fail "the storm's saves differ"
diff <(grep -v "its save is" "$tmp/storm-a.out") <(grep -v "its save is" "$tmp/storm-b.out") \
  >/dev/null || fail "the storm's outputs differ"
grep -q "replayed $frames frames" "$tmp/storm-a.out" || fail "storm: $(cat "$tmp/storm-a.out")"
echo "replays hold"
