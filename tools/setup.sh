#!/usr/bin/env bash
# Installs, with apt-get, every Debian package the project builds, runs and tests with.
# Does nothing when all of them are already there.
set -euo pipefail

# A stamp in the build folder records the last time every package was found installed. While it is
# newer than dpkg's status file (rewritten by every install and removal) and than this script (the
# list below), nothing can be missing: the check costs no process, where dpkg-query reads the whole
# status file.
# (Paths by parameter expansion: a command substitution would cost a process.)
case "$0" in */*) here="${0%/*}" ;; *) here=. ;; esac
stamp="$here/../build/.setup-checked"
[[ -f "$stamp" && "$stamp" -nt /var/lib/dpkg/status && "$stamp" -nt "$0" ]] && exit 0

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  # libraries the engine calls
  libsdl2-dev libsdl2-mixer-dev libpng-dev libjpeg62-turbo-dev libopenjp2-7-dev
  libvorbis-dev libogg-dev libexpat1-dev libsquish-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  # tests and benchmarks
  # (the X server's core fonts: without them SDL cannot show its message boxes under Xvfb)
  libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth xdotool xfonts-base x11-utils
  # build-time data and reference tools used by tests
  unicode-data libjpeg-turbo-progs libopenjp2-tools imagemagick vorbis-tools sox ffmpeg
)

# One dpkg-query for the whole list: it names each package it knows with its status (packages it
# does not know are left out, and make it fail, which is expected here).
declare -A installed=()
while read -r name status; do
  if [[ "$status" == "install ok installed" ]]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  # Best effort: without a stamp the next run checks again.
  mkdir -p "$(dirname "$stamp")" 2>/dev/null && touch "$stamp" 2>/dev/null || true
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
