#!/usr/bin/env bash
# Builds a small sprite library with sprbuild from a TGA and a description, lists it and extracts
# its bitmap through the engine (--list, --extract), and checks the descriptions it refuses.
# Usage: sprbuild_test.sh <sprbuild> <scratch folder>
set -euo pipefail
sprbuild=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/images"

fail() { echo "FAILED: $*" >&2; exit 1; }

# A 2 x 2 TGA, 32 bits, top-left origin; pixels blue, green, red, alpha: opaque red, half green,
# transparent blue, a dim grey.
printf '\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x02\x00\x20\x28' >"$scratch/images/dots.tga"
printf '\x00\x00\xff\xff\x00\xff\x00\x80\xff\x00\x00\x00\x10\x20\x30\x40' >>"$scratch/images/dots.tga"

cat >"$scratch/dots.xml" <<'XML'
<sprlib sprite_version="0x1016" file_version="0x1018">
  <profile name="lossless" image_method="1" alpha_method="0"/>
  <profile name="png" image_method="3" alpha_method="7"/>
  <bitmap name="dots" image="images/dots.tga" profile="png"/>
  <sprite name="dots">
    <strip bitmap="dots" width="1" height="1" count="2"/>
  </sprite>
</sprlib>
XML
"$sprbuild" "$scratch/dots.xml" "$scratch/dots.spr" || fail "build"
listing=$("$sprbuild" --list "$scratch/dots.spr" | sed -E 's/image_pack [0-9]+/image_pack N/; s/alpha_pack [0-9]+/alpha_pack M/')
expected="profile 1001 'lossless' image 1 alpha 0 quality 75/75 dxt 0 pvrtc4 0 format 0 alpha_bits 8 threshold 128 dither 1/0
profile 1002 'png' image 3 alpha 7 quality 75/75 dxt 0 pvrtc4 0 format 0 alpha_bits 8 threshold 128 dither 1/0
bitmap 0 profile 1002 2x2 image_pack N alpha_pack M
sprite 'dots' frames 2 fps 15 loops 0 reverse 0 pingpong 0 free_pixels 1 mipmaps 0
  frame 0 1x1
    piece bitmap 0 (0,0)-(1,1) at (0,0) transparent 0
  frame 1 1x1
    piece bitmap 0 (1,0)-(2,1) at (0,0) transparent 1"
[[ "$listing" == "$expected" ]] || fail "listing: $listing"

# The extracted bitmap built again under the lossless profile extracts to the same PNG.
"$sprbuild" --extract "$scratch/dots.spr" 0 "$scratch/first.png" || fail "extract"
sed 's#images/dots.tga#first.png#; s#profile="png"#profile="lossless"#' "$scratch/dots.xml" >"$scratch/again.xml"
"$sprbuild" "$scratch/again.xml" "$scratch/again.spr" || fail "build again"
"$sprbuild" --extract "$scratch/again.spr" 0 "$scratch/second.png" || fail "extract again"
cmp "$scratch/first.png" "$scratch/second.png" || fail "the pixels changed"

# Refusals: exit status 1 and no library left.
printf '<sprlib sprite_version="0x1015"/>' >"$scratch/old.xml"
"$sprbuild" "$scratch/old.xml" "$scratch/old.spr" 2>/dev/null && fail "a sprite version below 0x1016 was written"
[[ ! -e "$scratch/old.spr" ]] || fail "a refused library was left"
"$sprbuild" "$scratch/missing.xml" "$scratch/missing.spr" 2>/dev/null && fail "a missing description was built"
"$sprbuild" --extract "$scratch/dots.spr" 1 "$scratch/none.png" 2>/dev/null && fail "a missing bitmap was extracted"
"$sprbuild" --list "$scratch/dots.xml" 2>/dev/null && fail "a description was listed as a library"
"$sprbuild" 2>/dev/null && fail "no arguments succeeded"
echo "sprbuild: OK"
