#!/usr/bin/env bash
# Packs a small folder with pakbuild and reads it back through the engine (--list, --cat).
# Usage: pakbuild_test.sh <pakbuild> <scratch folder>
set -euo pipefail
pakbuild=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/data/xml" "$scratch/data/spr" "$scratch/data/.git"
printf '<game lives="3"/>' >"$scratch/data/xml/game.xml"
head -c 3000 /dev/urandom >"$scratch/data/spr/figures.spr"
: >"$scratch/data/empty.txt"
printf 'hidden' >"$scratch/data/.git/config"

fail() { echo "FAILED: $*" >&2; exit 1; }

for flags in 0 1 2 3; do
  pak="$scratch/test$flags.pak"
  "$pakbuild" --flags "$flags" "$pak" "$scratch/data" >/dev/null
  expected=$(printf 'empty.txt\t0\nspr/figures.spr\t3000\nxml/game.xml\t17')
  [[ "$("$pakbuild" --list "$pak")" == "$expected" ]] || fail "listing of flags $flags"
  "$pakbuild" --cat "$pak" 'SPR\Figures.spr' | cmp - "$scratch/data/spr/figures.spr" || fail "bytes of flags $flags"
  [[ "$("$pakbuild" --cat "$pak" xml/game.xml)" == '<game lives="3"/>' ]] || fail "text of flags $flags"
  if [[ $flags -ge 2 ]] && grep -q 'lives' "$pak"; then fail "flags $flags stored plain bytes"; fi
  if [[ $flags -lt 2 ]] && ! grep -q 'lives' "$pak"; then fail "flags $flags changed the bytes"; fi
done

"$pakbuild" --cat "$scratch/test3.pak" missing.txt 2>/dev/null && fail "a missing entry was printed"
"$pakbuild" --list "$scratch/data/xml/game.xml" 2>/dev/null && fail "a non-pak was listed"
long=$(printf 'n%.0s' {1..70})
mkdir -p "$scratch/long" && : >"$scratch/long/$long"
"$pakbuild" "$scratch/long.pak" "$scratch/long" 2>/dev/null && fail "a name too long for the index was packed"
echo "pakbuild: OK"
