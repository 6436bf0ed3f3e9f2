#!/usr/bin/env python3
"""Economy report: coins held, coins earned and unlock prices per level, and the replays a
player needs with coins only, as a plot (docs/economy.png) and a table.

The figures come from a bot campaign, the lines the autoplay bot writes after every
level-complete popup ("level 5: bill 62, coins 230, Don#3 coins 50"):

    tools/economy.py --run build/release/carhop      play 50 levels headless (seed 7) and read them
    tools/economy.py --campaign run.txt              read a saved campaign
    tools/economy.py --model                         no game run: the same policy on the content

The model plays what the bot plays: every level earns its bill; after a win the recipe due at
the next level is bought when the coins allow it, else the level is replayed; one recipe ahead
is bought when what is left still pays for the next milestone. It exits 1 when a player would
replay more than twice in a row anywhere in levels 1 to 50.

Needs matplotlib from Debian (python3-matplotlib, in scripts/deps); run it with /usr/bin/python3
when another python3 comes first on PATH.
"""
import argparse
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import balance  # noqa: E402  (the same bill and order reading as the balancing sheet)

ROOT = pathlib.Path(__file__).resolve().parent.parent
# "level 5: bill 62, coins 230, Don#3 coins 50", with any other figures of the level between
# the level and the bill or the bill and the coins ("1 dish line(s), bill 62, card, coins 230").
LINE = re.compile(r"level (\d+):(?:[^,]*,)*? ?bill (\d+),(?:[^,]*,)*? ?coins (\d+)(?:, (.*))?$")
BOUGHT = re.compile(r"([A-Za-z]{3})#(\d+) coins (\d+)")
MAX_REPLAYS_IN_A_ROW = 2


def model(content, last_level=50):
    levels, dishes = balance.load(content)
    by_id = {l["levelID"]: l for l in levels}
    variants = [(code, v) for code, d in dishes.items() for v in d["myVarData"]]
    unlocked = {(0, 1)}  # a fresh save has the first donut only
    coins, rows, level = balance.START_COINS, [], 1
    while level <= last_level and level in by_id:
        bill = sum(balance.portion_price(dishes[c], var) * n
                   for c, var, n in balance.parse_order(by_id[level]["OrderString"]))
        coins += bill
        row = {"level": level, "bill": bill, "spent": 0, "replay": False, "due": 0}
        due = [(c, v) for c, v in variants if v["unlockLevel"] == level + 1 and (c, v["id"]) not in unlocked]
        row["due"] = sum(v["unlockPrice"] for _, v in due)
        for c, v in due:
            if coins < v["unlockPrice"]:
                row["replay"] = True
                break
            coins -= v["unlockPrice"]
            row["spent"] += v["unlockPrice"]
            unlocked.add((c, v["id"]))
        if not row["replay"]:
            ahead = [(c, v) for c, v in variants
                     if v["unlockLevel"] > level + 1 and (c, v["id"]) not in unlocked]
            if ahead:
                milestone = min(v["unlockLevel"] for _, v in ahead)
                reserve = sum(v["unlockPrice"] for _, v in ahead if v["unlockLevel"] == milestone)
                c, v = min(ahead, key=lambda cv: (cv[1]["unlockPrice"], cv[1]["unlockLevel"]))
                if coins - v["unlockPrice"] >= reserve:
                    coins -= v["unlockPrice"]
                    row["spent"] += v["unlockPrice"]
                    unlocked.add((c, v["id"]))
        row["coins"] = coins
        rows.append(row)
        if not row["replay"]:
            level += 1
    return rows


def read_campaign(text):
    rows = []
    for raw in text.splitlines():
        m = LINE.search(raw.strip())
        if not m:
            continue
        actions = m.group(4) or ""
        rows.append({"level": int(m.group(1)), "bill": int(m.group(2)), "coins": int(m.group(3)),
                     "spent": sum(int(b.group(3)) for b in BOUGHT.finditer(actions)),
                     "replay": "replay" in actions, "due": 0})
    return rows


def replays_in_a_row(rows):
    worst = run = 0
    for r in rows:
        run = run + 1 if r["replay"] else 0
        worst = max(worst, run)
    return worst


def plot(rows, out, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    x = list(range(1, len(rows) + 1))
    fig, ax = plt.subplots(figsize=(10, 5.6), dpi=100)
    ax.plot(x, [r["coins"] for r in rows], color="#e0692a", lw=2, label="coins held after the popup")
    ax.bar(x, [r["bill"] for r in rows], color="#5cc46a", alpha=0.7, label="coins earned (the bill)")
    ax.scatter([i for i, r in zip(x, rows) if r["spent"]], [r["spent"] for r in rows if r["spent"]],
               color="#4a3426", marker="v", zorder=3, label="spent on recipes")
    if any(r["due"] for r in rows):
        ax.step(x, [r["due"] for r in rows], where="mid", color="#7a5a44", ls="--", lw=1.2,
                label="price of the recipe due at the next level")
    for i, r in zip(x, rows):
        if r["replay"]:
            ax.axvline(i, color="#e85d4a", alpha=0.35, lw=3)
    ticks = [i for i, r in zip(x, rows) if r["level"] % 5 == 0 and not r["replay"]]
    ax.set_xticks(ticks, [str(rows[i - 1]["level"]) for i in ticks])
    ax.set_xlabel("level played (red bands: replays)")
    ax.set_ylabel("coins")
    ax.set_title(title)
    ax.grid(alpha=0.3)
    ax.legend(loc="upper left")
    fig.tight_layout()
    fig.savefig(out)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    src = p.add_mutually_exclusive_group(required=True)
    src.add_argument("--run", metavar="CARHOP", help="play a headless campaign with this binary")
    src.add_argument("--campaign", type=pathlib.Path, help="read a saved campaign")
    src.add_argument("--model", action="store_true", help="the bot's policy on the content")
    p.add_argument("--levels", type=int, default=50)
    p.add_argument("--seed", type=int, default=7)
    p.add_argument("--content", type=pathlib.Path, default=ROOT / "content")
    p.add_argument("--out", type=pathlib.Path, default=ROOT / "docs" / "economy.png")
    args = p.parse_args()

    if args.model:
        rows, title = model(args.content, args.levels), "Coins-only player (model of the bot)"
    else:
        if args.run:
            import tempfile
            with tempfile.TemporaryDirectory() as data:
                done = subprocess.run([args.run, "--headless", "--autoplay", "--levels",
                                       str(args.levels), "--seed", str(args.seed), "--data-dir", data],
                                      capture_output=True, text=True)
            text = done.stdout + done.stderr
        else:
            text = args.campaign.read_text()
        rows, title = read_campaign(text), f"Bot campaign, seed {args.seed}"
    if not rows:
        print("economy: no level-complete lines found", file=sys.stderr)
        return 2
    for r in rows:
        what = "replay" if r["replay"] else (f"spent {r['spent']}" if r["spent"] else "")
        print(f"L{r['level']:2d} bill {r['bill']:4d} coins {r['coins']:5d} {what}")
    worst = replays_in_a_row(rows)
    replays = sum(r["replay"] for r in rows)
    print(f"replays with coins only: {replays}, at most {worst} in a row")
    plot(rows, args.out, f"{title}: {replays} replays, at most {worst} in a row")
    print(f"wrote {args.out}")
    return 1 if worst > MAX_REPLAYS_IN_A_ROW else 0


if __name__ == "__main__":
    sys.exit(main())
