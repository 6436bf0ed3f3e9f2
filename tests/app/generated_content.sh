#!/usr/bin/env bash
# The committed content is what the generators in tools/ write: every generator is rerun on a
# scratch copy of tools/ and content/ (they write beside themselves), and a file that comes out
# different, or that is written but not committed, fails with the generator to rerun. The
# balancing sheet is also held to balance.py's own rules (--check: no level short of coins).
#   generated_content.sh SOURCE_DIR [GENERATOR.py ...]   (default: every generator)
# With --self-test it hand-edits a generated file in a copy of the tree and expects the check
# to refuse it, so a check that can no longer fail does not pass unnoticed.
set -u
src=$1
shift
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3  # the Debian one scripts/deps installs

# Every script of tools/ is either a generator of content/ or one of these: modules the
# generators import and reports that write nothing under content/.
generators=(assembly_content.py gen_main_scene.py gen_loading_scene.py gen_stress_scene.py
            gen_sounds.py balance.py)
helpers=(kitchen_scene.py serving_scene.py economy.py)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "${1:-}" = "--self-test" ]; then
    cp -a "$src/tools" "$src/content" "$src/tests" "$tmp/"
    printf ' ' >>"$tmp/content/scenes/Stress.json"
    out=$("$tmp/tests/app/generated_content.sh" "$tmp" gen_stress_scene.py 2>&1)
    rc=$?
    if [ $rc -ne 1 ] || ! grep -q 'content/scenes/Stress.json.*gen_stress_scene.py' <<<"$out"; then
        echo "FAIL: a hand-edited Stress.json passed the check (status $rc):"
        echo "$out"
        exit 1
    fi
    echo "a hand edit is refused:"
    echo "$out"
    exit 0
fi

fail=0
bad() { echo "FAIL: $*"; fail=1; }

for f in "$src"/tools/*.py; do
    name=$(basename "$f")
    case " ${generators[*]} ${helpers[*]} " in
    *" $name "*) ;;
    *) bad "tools/$name is neither a generator nor a helper: list it in $0" ;;
    esac
done

cp -a "$src/tools" "$src/content" "$tmp/"
if ! out=$("$py" "$src/tools/balance.py" --check --content "$src/content" 2>&1); then
    bad "python3 tools/balance.py --check refuses the committed sheet:"$'\n'"$out"
fi

selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=("${generators[@]}")
for gen in "${selected[@]}"; do
    marker="$tmp/marker-$gen"
    touch "$marker"
    if ! out=$(cd "$tmp" && "$py" "tools/$gen" 2>&1 >/dev/null); then
        bad "python3 tools/$gen failed:"$'\n'"$out"
        continue
    fi
    written=0
    while IFS= read -r -d '' file; do
        rel=${file#"$tmp/"}
        written=$((written + 1))
        if [ ! -e "$src/$rel" ]; then
            bad "$rel is written by python3 tools/$gen but not committed"
        elif ! cmp -s "$file" "$src/$rel"; then
            bad "$rel differs from what python3 tools/$gen writes: rerun it and commit its output (edit the generator or its inputs, never the output)"
        fi
    done < <(find "$tmp/content" -type f -newer "$marker" -print0)
    [ $written -gt 0 ] || bad "python3 tools/$gen wrote nothing under content/"
done
exit $fail
