#!/usr/bin/env bash
# Builds a small level with levelbuild, checks the map's layers through mapbuild --describe and
# the sub-level element, and checks boards it refuses.
# Usage: levelbuild_test.sh <levelbuild> <mapbuild> <scratch folder>
set -euo pipefail
levelbuild=$1
mapbuild=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"

fail() { echo "FAILED: $*" >&2; exit 1; }

board() {
    cat <<TEXT
library spr/figures.spr
floor ground
level music=m1 relics=1 time=300 need_clear=0 tool1_count=0 tool2_count=0 tool3_count=0 tool4_count=0 tool5_count=0 tool6_count=0 tool7_count=0 tool8_count=1 fig1=red fig2=blue fig3=green
legend . background=ground figures=figures_area
legend S background=ground way=way_left_right way_key_points=way_start
legend F background=ground way=way_left_right way_key_points=way_finish items=relic1-1
$1
TEXT
}

board "row ....
row S--F
row ...." >"$scratch/level.txt"
"$levelbuild" "$scratch/level.txt" "$scratch/level.map" "$scratch/sub-level.xml" || fail "build"
grep -q '^<sub-level music="m1" relics="1" time="300" need_clear="0" tool1_count="0".* fig3="green"/>$' \
    "$scratch/sub-level.xml" || fail "sub-level"
described=$("$mapbuild" --describe "$scratch/level.map") || fail "describe"
for expected in "layer background 4 3 40 30" "row way_left_right way_left_right way_left_right way_left_right" \
                "layer items 4 3 40 30" "row . . . relic1-1" "layer way_key_points 4 3 40 30"; do
    grep -qx "$expected" <<<"$described" || fail "map lacks '$expected'"
done
grep -q "layer statue" <<<"$described" && fail "an unused optional layer was written"

refused() {
    if "$levelbuild" "$scratch/bad.txt" "$scratch/bad.map" 2>"$scratch/error.txt" >/dev/null; then
        fail "accepted: $1"
    fi
    grep -q "$2" "$scratch/error.txt" || fail "$1: $(cat "$scratch/error.txt")"
}
board "row S--." >"$scratch/bad.txt"
refused "no relic piece" "no relic piece"
board "row S--F
row ..x." >"$scratch/bad.txt"
refused "a character without legend" "no legend for 'x'"
sed 's/ fig3=green//' "$scratch/level.txt" >"$scratch/bad.txt"
refused "two figures without bonus layers" "has 2 kinds to deal"
sed 's/ fig2=blue fig3=green//' "$scratch/level.txt" >"$scratch/bad.txt"
refused "one figure" "names 1 figures"
sed 's/ music=m1//' "$scratch/level.txt" >"$scratch/bad.txt"
refused "no music" "no 'music'"
{ board "row S--F
row ...D"; echo "legend D background=ground items=door"; } >"$scratch/bad.txt"
refused "a door on the right edge" "door block at cell (3, 1) leaves"
{ board "row S--F
row .T.."; echo "legend T background=ground statue=statue2_m"; } >"$scratch/bad.txt"
refused "a statue under the top" "statue block at cell (1, 1) leaves"
echo "levelbuild: all checks passed"
