#!/usr/bin/env bash
# Builds a small place file with placebuild, checks its first bytes, describes it through the
# engine's document and scene readers (--describe), builds the description again to the same
# description, and checks descriptions it refuses.
# Usage: placebuild_test.sh <placebuild> <scratch folder>
set -euo pipefail
placebuild=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

fail() { echo "FAILED: $*" >&2; exit 1; }

cat >"$scratch/menu.txt" <<'TEXT'
# a menu screen
file spr/menu.spr
sprite button
sprite logo
zelt zelt/sparks.zelt
declare class string
declare speed float
value speed 2.5
layer back sort
object sprite logo at=400,100 size=256,64 sprite=logo frame=2
value class Logo
object zelt sparks at=400,120 emitter=zelt/sparks.zelt:glow frommask
knot 0 0
knot 1 0
knot 1 1
object group buttons open
object sprite play at=400,300 size=128,32 sprite=button hidden
object point anchor at=10,10 parent=play
end
layer front
object camera view layers=back,front aspect=16:12
object spline path closed=0
knot 0 0 2 2
knot 0.5 1 1 1
object mesh cloth
scene menu 0 10 pingpong
subscene intro
controller linear 0:0 2:1
controller const 0:5
animate logo Opacity linear 0:100 2:0
animate buttons Position linear 0:0,0 2:100,-50
animate sparks IsEmitting step 0:1 1:0
animate logo Frame step 0:0 1:50
subscene idle off
TEXT
"$placebuild" "$scratch/menu.txt" "$scratch/menu.place" || fail "build"
# "plca", the header version 0x1030, the 'plca' chunk.
[[ "$(od -An -tx1 -N12 "$scratch/menu.place" | tr -d ' \n')" == "706c636130100000706c6361" ]] || fail "header"

described=$("$placebuild" --describe "$scratch/menu.place") || fail "describe"
expected="file spr/menu.spr
sprite button
sprite logo
zelt zelt/sparks.zelt
layer back sort
object sprite logo at=400,100 size=256,64 sprite=logo frame=2
object zelt sparks at=400,120 size=0,0 emitter=zelt/sparks.zelt:glow frommask
knot 0 0 1 1
knot 1 0 1 1
knot 1 1 1 1
object group buttons at=0,0 size=0,0 open
object sprite play at=400,300 size=128,32 hidden sprite=button
object point anchor at=10,10 size=0,0 parent=play
end
layer front
object camera view at=0,0 size=0,0 aspect=4:3 layers=back,front
object spline path at=0,0 size=0,0 closed=0
knot 0 0 2 2
knot 0.5 1 1 1
object mesh cloth at=0,0 size=0,0
scene menu 0 10 pingpong
subscene intro
controller linear 0:0 2:1
controller const 0:5
animate logo Frame step 0:0 1:50
animate logo Opacity linear 0:100 2:0
animate buttons Position linear 0:0,0 2:100,-50
animate sparks IsEmitting step 0:1 1:0
subscene idle off"
[[ "$described" == "$expected" ]] || { diff <(echo "$expected") <(echo "$described") >&2; fail "description"; }

# The description builds again to a file with the same description.
echo "$described" >"$scratch/again.txt"
"$placebuild" "$scratch/again.txt" "$scratch/again.place" || fail "rebuild"
[[ "$("$placebuild" --describe "$scratch/again.place")" == "$expected" ]] || fail "rebuilt description"

# Refused descriptions, each with the line and what is wrong.
check_refused() {
  local text=$1 message=$2
  printf '%s\n' "$text" >"$scratch/bad.txt"
  if "$placebuild" "$scratch/bad.txt" "$scratch/bad.place" 2>"$scratch/error.txt"; then
    fail "accepted: $text"
  fi
  grep -qF -- "$message" "$scratch/error.txt" || { cat "$scratch/error.txt" >&2; fail "message for: $text"; }
}
check_refused "object point p" "line 1: object 'p' before any layer"
check_refused $'layer a\nobject cube c' "line 2: unknown object kind 'cube'"
check_refused $'layer a\nobject group g' "line 3: group 'g' has no 'end'"
check_refused $'layer a\nobject point p parent=q' "line 2: no object 'q'"
check_refused $'layer a\nobject point p parent=q\nobject point q parent=p' "line 3: 'p' as parent of 'q' makes a loop"
check_refused $'layer a\nobject sprite s sprite=x' "line 2: no sprite 'x'"
check_refused $'layer a\nobject point p frame=2' "line 2: 'frame=2' is no property of a point object"
check_refused $'declare n int\nvalue n many' "line 2: 'many' is no value of property 'n'"
check_refused $'scene s 0 1\nsubscene t\ncontroller spring 0:1' "line 3: unknown controller 'spring'"
check_refused $'layer a\nobject camera c layers=nowhere' "line 2: no layer 'nowhere'"
check_refused $'layer a\nobject point p\nanimate p Position linear 0:1,1' "line 3: animation before any sub-scene"
check_refused $'layer a\nobject point p\nscene s\nsubscene t\nanimate q Position linear 0:1,1' "line 5: no object 'q'"
check_refused $'layer a\nobject point p\nscene s\nsubscene t\nanimate p Frame linear 0:1' "line 5: 'Frame' is no property of object 'p'"
check_refused $'layer a\nobject point p\nscene s\nsubscene t\nanimate p Hide linear 0:1' "line 5: a bool property takes step keys"
check_refused $'layer a\nobject point p\nscene s\nsubscene t\nanimate p Position linear 0:1' "line 5: key value '1' needs 2 to 2 numbers"
check_refused $'layer a\nobject point p\nscene s\nsubscene t\nanimate p Rotation3D linear 0:1' "line 5: property 'Rotation3D' cannot be animated here"

# A file that is not a place file is refused with the reader's message.
printf 'not a place file at all' >"$scratch/junk.place"
if "$placebuild" --describe "$scratch/junk.place" 2>"$scratch/error.txt"; then fail "junk described"; fi
grep -qF "PlaceSDK is outdated" "$scratch/error.txt" || fail "junk message"
echo "placebuild: all checks passed"
