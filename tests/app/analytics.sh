#!/usr/bin/env bash
# The analytics file a bot run writes, held to the events the game promises: every ad event
# one of the listed name, ad type and result combinations with placement "default" and the
# four parameters, every progression event once; a line torn by an earlier killed run is
# followed by lines that parse; and the example lines in the docs are what the game writes.
set -u
bin=$1
docs=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"
mkdir -p "$tmp/state/carhop"
events="$tmp/state/carhop/events.jsonl"
# An earlier run killed in the middle of a line.
printf '{"time":1,"event":"Win_Level_No = 99"}\n{"time":2,"event":"video_ads_sta' >"$events"
out=$(env -u DISPLAY "$bin" --headless --autoplay --levels "${ANALYTICS_LEVELS:-5}" --seed 7 \
  --data-dir "$tmp/data" 2>&1)
[ $? -eq 0 ] || { echo "FAIL: the bot run failed: $out"; exit 1; }
python3 - "$events" "$docs" <<'PY'
import glob, json, os, sys

events_path, docs = sys.argv[1], sys.argv[2]
failures = []
ADS = {
    "video_ads_available": {("interstitial", "not_available"), ("interstitial", "success"),
                            ("rewarded", "success"), ("rewarded", "not_available")},
    "video_ads_started": {("interstitial", "started"), ("rewarded", "started"),
                          ("rewarded", "failed")},
    "video_ads_watch": {("interstitial", "clicked"), ("interstitial", "watched"),
                        ("rewarded", "clicked"), ("rewarded", "watched")},
}
lines = open(events_path, encoding="utf-8").read().split("\n")
if lines[-1] != "":
    failures.append("the file does not end in a newline")
lines = lines[:-1]
if lines[:2] != ['{"time":1,"event":"Win_Level_No = 99"}', '{"time":2,"event":"video_ads_sta']:
    failures.append("the earlier lines were changed: %r" % lines[:2])
written = []
for n, line in enumerate(lines[2:], start=3):
    try:
        written.append(json.loads(line))
    except ValueError:
        failures.append("line %d does not parse: %s" % (n, line))
seen, once = set(), {}
for e in written:
    name = e.get("event", "")
    if set(e) - {"time", "event", "params", "parameters"} or not isinstance(e.get("time"), int):
        failures.append("unexpected shape: %r" % e)
    if name in ADS:
        p = e.get("params", {})
        if sorted(p) != ["ad_type", "connection", "placement", "result"]:
            failures.append("%s has the parameters %s" % (name, sorted(p)))
            continue
        if p["placement"] != "default" or not isinstance(p["connection"], bool):
            failures.append("%s: placement %r, connection %r" % (name, p["placement"],
                                                                  p["connection"]))
        if (p["ad_type"], p["result"]) not in ADS[name]:
            failures.append("%s: ad_type %r with result %r" % (name, p["ad_type"], p["result"]))
        seen.add((name, p["ad_type"], p["result"]))
    elif name.startswith("Win_Level_No = ") or name.startswith("Curent_Tutorial = "):
        once[name] = once.get(name, 0) + 1
        if name.startswith("Win") and ("params" in e or "parameters" in e):
            failures.append("%s carries parameters" % name)
        if name.startswith("Curent") and not e.get("parameters", "").startswith(" , Phase_Number ="):
            failures.append("%s: parameter text %r" % (name, e.get("parameters")))
    else:
        failures.append("an event that is not listed: %r" % e)
failures += ["%s sent %d times" % (k, v) for k, v in once.items() if v != 1]
for needed in [("video_ads_available", "rewarded", "success"),
               ("video_ads_started", "rewarded", "started"),
               ("video_ads_watch", "rewarded", "watched")]:
    if needed not in seen:
        failures.append("no %s %s %s in the run" % needed)

# The example lines of the docs: each must be a line the game wrote, but for the time (and
# the network, which depends on the machine).
def key(e):
    e = dict(e)
    e.pop("time", None)
    if "params" in e:
        e["params"] = {k: v for k, v in e["params"].items() if k != "connection"}
    return json.dumps(e, sort_keys=True)
examples = []
for path in [os.path.join(docs, "README.md")] + sorted(glob.glob(os.path.join(docs, "docs", "*.md"))):
    for line in open(path, encoding="utf-8"):
        if line.startswith('{"time":') and '"event":' in line:
            examples.append(json.loads(line))
if not examples:
    failures.append("no example analytics lines in README.md or docs/")
got = {key(e) for e in written}
for e in examples:
    if key(e) not in got:
        failures.append("the docs' example is not what the game writes: %s" % json.dumps(e))
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || exit 1
echo "ok"
