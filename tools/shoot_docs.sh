#!/usr/bin/env bash
# Takes the screenshots in docs/ from the release build: the main menu, the customer car
# pulling up, the order screen half-way through an order, the quit popup and each counter at
# the start of a portion (the game scene on its own), then the loading screen's privacy popup
# and the house-ad and rating screens (carhop_docshots, beside the game binary), and the
# payment station (card terminal, cash drawer) as its render test draws it, the collection
# counter and the served customer from a level the bot plays,
# and the level-complete popup, the recipe book and the not-enough popup, which the render
# tests draw over the game scene, and the first step of three tutorials.
#   ./tools/shoot_docs.sh [path/to/carhop] [path/to/carhop_render_tests]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/carhop}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# shot LEVEL FRAMES OUT [options...]: a fresh player at LEVEL, frame FRAMES written to OUT.
# With UNLOCK_ALL=1 every recipe is unlocked first, so the counters show all they offer. The
# reminders question has been answered (Not now) unless ASK=1.
shot() {
  local level=$1 frames=$2 out=$3
  shift 3
  rm -rf "$tmp/data" && mkdir -p "$tmp/data"
  if [ "${ASK:-0}" != 1 ]; then
    "$bin" --headless --frames 1 --scene scenes/Main.json --data-dir "$tmp/data" >/dev/null
    sqlite3 "$tmp/data/prefs.sqlite" \
      "INSERT OR REPLACE INTO prefs (key, type, value) VALUES ('HighestLevel', 0, $level); \
       INSERT OR REPLACE INTO prefs (key, type, value) \
         VALUES ('HasSetConsentForNotifications', 0, 1)"
  fi
  if [ "${UNLOCK_ALL:-0}" = 1 ]; then
    for d in Don:7 Wap:5 Cof:6 Bak:5 Chl:5 Piz:5; do
      local all
      all=$(printf '1,%.0s' $(seq 1 "${d##*:}"))
      sqlite3 "$tmp/data/prefs.sqlite" "INSERT OR REPLACE INTO prefs (key, type, value) \
        VALUES ('PurchaseDish${d%%:*}', 2, '${all%,}')"
    done
  fi
  "$bin" --data-dir "$tmp/data" --scene scenes/Main.json --screenshot "$out" \
    --frames "$frames" "$@" >/dev/null
  echo "wrote $out"
}

shot 1 90 docs/main-menu.png
shot 16 150 docs/car-arriving.png --autoplay --seed 2
shot 16 296 docs/order-screen.png --autoplay
shot 1 520 docs/quit-popup.png --autoplay
ASK=1 shot 1 60 docs/reminders-question.png

# The bot takes the order and looks at the first dish line's counter: the first portion's
# preview is up about 7 seconds in.
UNLOCK_ALL=1 shot 11 440 docs/counter-donut.png --autoplay
UNLOCK_ALL=1 shot 9 440 docs/counter-wrap.png --autoplay
UNLOCK_ALL=1 shot 17 440 docs/counter-coffee.png --autoplay
UNLOCK_ALL=1 shot 6 440 docs/counter-bakery.png --autoplay
UNLOCK_ALL=1 shot 14 440 docs/counter-chiller.png --autoplay
UNLOCK_ALL=1 shot 18 440 docs/counter-pizza.png --autoplay
"$(dirname "$bin")/carhop_docshots" docs

# Half-built portions at the six counters, pieces carried by pointer events (a render test
# that writes its frames when told where).
CARHOP_SHOTS_DIR=docs SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$(dirname "$bin")/carhop_render_tests" --gtest_filter='AssemblyShots.*' >/dev/null
echo "wrote docs/assembly-*.png"
# The payment opens once the kitchen hands the bill over; its render test opens it directly.
CARHOP_DOCS_DIR=docs "$(dirname "$bin")/carhop_render_tests" --gtest_filter='PaymentScreens.*' >/dev/null
echo "wrote docs/pay-card.png docs/pay-cash.png"
# A level played by the bot: its portions on the collection counter, then the served customer.
CARHOP_DOCS_DIR=docs SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "${2:-$(dirname "$bin")/carhop_render_tests}" --gtest_filter='ServedShots.*' >/dev/null
echo "wrote docs/collection.png docs/served.png"
# The level-complete popup, the recipe book and the not-enough popup (a render test too).
CARHOP_SHOTS_DIR=docs SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "${2:-$(dirname "$bin")/carhop_render_tests}" --gtest_filter='PopupShot.*' >/dev/null
echo "wrote docs/level-complete.png docs/recipe-book.png docs/not-enough.png"
# Each counter mid-step, cooked by the bot's pointer events (a render test).
CARHOP_SHOTS_DIR=docs SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "${2:-$(dirname "$bin")/carhop_render_tests}" --gtest_filter='CookShots.*' >/dev/null
echo "wrote docs/cook-*.png"
# The first step of the donut, coffee and wrap tutorials as a new player meets them, the bot
# having taken the order (a render test).
CARHOP_SHOTS_DIR=docs SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "${2:-$(dirname "$bin")/carhop_render_tests}" --gtest_filter='TutorialShots.*' >/dev/null
echo "wrote docs/tutorial-1.png docs/tutorial-2.png docs/tutorial-5.png"
