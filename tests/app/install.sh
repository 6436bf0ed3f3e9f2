#!/usr/bin/env bash
# The game as a player who installs the package gets it: the .deb packed from this build is
# unpacked into a scratch root (as dpkg would lay it out, without touching the machine), the
# installed binary plays a level from a folder outside the repository with a fresh HOME and
# finds its content under the scratch root, and its save and log land in the XDG folders.
# The menu entry, the AppStream file, the man page and the package itself are validated, and
# the .tar.gz holds the same tree as the package.
#   install.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
failures=0

# The test's own build is packed (debug, sanitizers and all): gzip, as xz costs more time here
# than the whole check and tells nothing more.
if ! cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$tmp/pkg" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$tmp"/pkg/carhop_*.deb)
tgz=$(ls "$tmp"/pkg/carhop-*.tar.gz)
root="$tmp/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-mixer libbullet libsqlite3 libspdlog fonts-dejavu-core libgl1 libegl1; do
  printf '%s' "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

# The same tree in the archive, under one top folder, as in the package under /usr.
diff <(tar -tzf "$tgz" | sed 's#^[^/]*/##' | grep -v '/$' | grep . | sort) \
     <(cd "$root/usr" && find . -type f -o -type l | sed 's#^\./##' | sort) >"$tmp/trees.diff" ||
  fail "the archive and the package differ: $(head -20 "$tmp/trees.diff")"

bin="$root/usr/games/carhop"
[ -x "$bin" ] || { echo "FAIL: no usr/games/carhop in the package"; exit 1; }

# A player's start: another folder, a fresh HOME, no XDG variables, no --content.
mkdir -p "$tmp/home" "$tmp/elsewhere"
unset XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
export HOME="$tmp/home" ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
out=$(cd "$tmp/elsewhere" && "$bin" --headless --autoplay --levels 1 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "the installed game's bot run: status $status: $out"
printf '%s\n' "$out" | grep -q '^level 1: ' || fail "no level won: $out"
[ -s "$tmp/home/.local/share/carhop/prefs.sqlite" ] || fail "no save in ~/.local/share/carhop"
log="$tmp/home/.local/state/carhop/carhop.log"
[ -s "$log" ] || fail "no log in ~/.local/state/carhop"
grep -qF "content from $root/usr/share/carhop" "$log" ||
  fail "the installed game did not read its installed content: $(grep -F 'content from' "$log")"
grep -qF "$src" "$log" && fail "the installed game's log names the source tree"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the run left files in its working folder"
# A link to the program (a launcher's, a PATH folder's) finds the tree the program is in.
mkdir -p "$tmp/links" && ln -s "$bin" "$tmp/links/carhop"
(cd "$tmp/elsewhere" && "$tmp/links/carhop" --headless --frames 5 >/dev/null 2>&1) ||
  fail "the game through a link"
[ "$(grep -cF "content from $root/usr/share/carhop" "$log")" -eq 2 ] ||
  fail "the game through a link read other content: $(grep -F 'content from' "$log")"
# --content still wins over the installed content.
cp -r "$root/usr/share/carhop" "$tmp/mine"
(cd "$tmp/elsewhere" && "$bin" --headless --frames 5 --content "$tmp/mine" >/dev/null 2>&1) ||
  fail "--content with a copy of the installed content"
grep -qF "content from $tmp/mine" "$log" || fail "--content was not used"

version=$("$bin" --version)
printf '%s\n' "$version" | grep -Eq '^carhop [0-9]+\.[0-9]+\.[0-9]+ \(commit ([0-9a-f]{12}(-modified)?|unknown)\)$' ||
  fail "--version: $version"

share="$root/usr/share"
id=$(basename "$(ls "$share"/applications/*.desktop)" .desktop)
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$tmp/as.log")"
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$share/icons/hicolor/${size}x$size/apps/$id.png"
  [ -f "$icon" ] || { fail "no $size-pixel icon"; continue; }
  python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); \
    sys.exit(0 if struct.unpack('>II', d[16:24]) == ($size, $size) else 1)" "$icon" ||
    fail "the $size-pixel icon is not $size pixels"
done
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the menu entry names another icon"

# The man page reads without a complaint and lists every option --help lists.
man="$share/man/man6/carhop.6.gz"
page=$(MANWIDTH=100 man --warnings -l "$man" 2>"$tmp/man.err")
[ $? -eq 0 ] && [ ! -s "$tmp/man.err" ] || fail "man -l: $(cat "$tmp/man.err")"
for opt in $("$bin" --help | grep -oE '^ +(-h,)?--[a-z-]+' | sed 's/.*--/--/'); do
  printf '%s\n' "$page" | grep -qF -- "$opt" || fail "the man page lacks $opt"
done

# lintian: no error and no warning but the ones packaging/lintian-tags explains.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --suppress-tags-from-file "$src/packaging/lintian-tags" \
    "$deb" >"$tmp/lintian.log" 2>&1 || fail "lintian: $(cat "$tmp/lintian.log")"
else
  fail "lintian is not installed (scripts/deps)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok"
