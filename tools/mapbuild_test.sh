#!/usr/bin/env bash
# Builds a small map with mapbuild, checks its first bytes, describes it through the engine's
# reader (--describe) and builds the description again to the same bytes, and checks the
# descriptions it refuses.
# Usage: mapbuild_test.sh <mapbuild> <scratch folder>
set -euo pipefail
mapbuild=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

fail() { echo "FAILED: $*" >&2; exit 1; }

cat >"$scratch/level.txt" <<'TEXT'
# two files share the name "wall"
file spr/tiles.spr
sprite wall
sprite floor 3 4
file spr/extra.spr
sprite wall
layer items 3 2 40 30

row wall@spr/tiles.spr . floor:1:2
row .:0:7 wall@spr/extra.spr floor
layer empty 0 0 0 0
TEXT
"$mapbuild" "$scratch/level.txt" "$scratch/level.map" || fail "build"
# "map", a zero byte, version 0x1012.
[[ "$(od -An -tx1 -N8 "$scratch/level.map" | tr -d ' \n')" == "6d61700012100000" ]] || fail "header"

described=$("$mapbuild" --describe "$scratch/level.map") || fail "describe"
expected="file spr/tiles.spr
sprite wall
sprite floor 3 4
file spr/extra.spr
sprite wall
layer items 3 2 40 30
row wall@spr/tiles.spr . floor:1:2
row .:0:7 wall@spr/extra.spr floor
layer empty 0 0 0 0"
[[ "$described" == "$expected" ]] || fail "description: $described"
printf '%s\n' "$described" >"$scratch/again.txt"
"$mapbuild" "$scratch/again.txt" "$scratch/again.map" || fail "build again"
cmp -s "$scratch/level.map" "$scratch/again.map" || fail "the described map builds to other bytes"

# Refused descriptions: each fails with a message naming its line.
check_refused() {
  local text=$1 message=$2
  printf '%s\n' "$text" >"$scratch/bad.txt"
  if "$mapbuild" "$scratch/bad.txt" "$scratch/bad.map" 2>"$scratch/err.txt"; then fail "accepted: $text"; fi
  grep -qF -- "$message" "$scratch/err.txt" || fail "message for '$text': $(cat "$scratch/err.txt")"
}
check_refused $'file a.spr\nsprite s\nlayer l 2 1 8 8\nrow s' "line 4: row of 1 cells in layer 'l' of width 2"
check_refused $'file a.spr\nsprite s\nlayer l 1 2 8 8\nrow s' "layer 'l' (line 3) has 1 of its 2 rows"
check_refused $'layer l 1 1 8 8\nrow x' "line 2: no sprite 'x'"
check_refused $'file a.spr\nsprite s\nfile b.spr\nsprite s\nlayer l 1 1 8 8\nrow s' "line 6: sprite 's' is in more than one file"
check_refused $'sprite s' "line 1: sprite 's' before any file"
check_refused $'layer l -1 1 8 8' "line 1: width '-1' is not a number from 0 to 4096"
check_refused $'file a.spr\nsprite s\nlayer l 1 1 8 8\nrow s:1:256' "line 4: cell value '256' is not a number from 0 to 255"
check_refused $'tile x' "line 1: unknown statement 'tile'"

# A map with a byte too many is refused when described.
cp "$scratch/level.map" "$scratch/long.map"
printf '\x00' >>"$scratch/long.map"
if "$mapbuild" --describe "$scratch/long.map" 2>"$scratch/err.txt"; then fail "long map described"; fi
grep -qF "1 bytes follow the last layer" "$scratch/err.txt" || fail "long map message: $(cat "$scratch/err.txt")"
# A layer without cells that claims 2^31-1 rows is refused when described, instead of being written
# out row by row. The last layer ("empty") closes the file: its height lies 36 bytes before the end.
cp "$scratch/level.map" "$scratch/tall.map"
size=$(stat -c %s "$scratch/tall.map")
printf '\xff\xff\xff\x7f' | dd of="$scratch/tall.map" bs=1 seek=$((size - 36)) conv=notrunc status=none
if "$mapbuild" --describe "$scratch/tall.map" >/dev/null 2>"$scratch/err.txt"; then fail "tall map described"; fi
grep -qF "Layer 'empty' of 0 x 2147483647 cells is larger than 4096 x 4096" "$scratch/err.txt" ||
  fail "tall map message: $(cat "$scratch/err.txt")"
echo "mapbuild: all checks passed"
