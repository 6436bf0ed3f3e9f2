#!/usr/bin/env bash
# The layers as built: the engine and the game reach no desktop library, no platform service's
# implementation and no test support; the game binary carries no test support.
set -u
src=$1
game_bin=$2
engine_tests=$3
fail=0
bad() { echo "FAIL: $*"; fail=1; }

check_includes() {  # folder, pattern, what it means
    local hits
    hits=$(grep -rnE "^#include [<\"]($2)" "$src/$1" || true)
    [ -z "$hits" ] || bad "$1 includes $3:"$'\n'"$hits"
}
check_includes src/game 'SDL|GL/|EGL/|btBullet|Bullet|nlohmann/|libnotify/|sqlite3|render/|desktop/|platform/local/|platform/fake/|engine/testing/' \
    "the desktop, the JSON library, a service implementation or test support"
check_includes src/platform/Services.h 'platform/local/|platform/fake/' "an implementation"
check_includes src/engine 'SDL|GL/|EGL/|render/|desktop/|platform/|game/' "something above the engine"

# The engine's own tests link only engine, platform, game and test support: no SDL may show.
if ldd "$engine_tests" | grep -qi 'libSDL2'; then
    bad "the engine links SDL: $(ldd "$engine_tests" | grep -i sdl)"
fi
if nm -C "$game_bin" | grep -qE 'TestWorld|Fake(Services|Ads|Network|UrlOpener)|Journal'; then
    bad "the game binary contains test support: $(nm -C "$game_bin" | grep -E 'TestWorld|Fake|Journal' | head -3)"
fi
exit $fail
