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

# The packages of the list not installed now, into `missing`. One dpkg-query for the whole list:
# it names each package it knows with its status (packages it does not know are left out, and
# make it fail, which is expected here).
find_missing() {
  local -A installed=()
  local name status p
  while read -r name status; do
    if [[ "$status" == "install ok installed" ]]; then installed[$name]=1; fi
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
  missing=()
  for p in "${packages[@]}"; do
    [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
  done
}

all_there() {
  # Best effort: without a stamp the next run checks again.
  mkdir -p "$(dirname "$stamp")" 2>/dev/null && touch "$stamp" 2>/dev/null || true
  exit 0
}

find_missing
[[ ${#missing[@]} -eq 0 ]] && all_there

# Two starts at once (./run.sh and ./test.sh together on a fresh machine) install one after the
# other: the second waits here for the first and then finds what is still missing.
exec 9>"${TMPDIR:-/tmp}/moravel-setup.lock"
flock 9
find_missing
[[ ${#missing[@]} -eq 0 ]] && all_there

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another program's apt may hold the package lists or dpkg (an upgrade the system runs by itself):
# apt-get install waits for dpkg's lock (DPkg::Lock::Timeout); apt-get update has no such wait for
# the lists' lock, so it is tried again while another holds that lock.
lock_wait=1800
for ((waited = 0; ; waited += 10)); do
  if output=$("${sudo_cmd[@]}" apt-get update -qq 2>&1); then
    [[ -n "$output" ]] && printf '%s\n' "$output"
    break
  fi
  if [[ "$output" != *"Could not get lock"* || $waited -ge $lock_wait ]]; then
    printf '%s\n' "$output" >&2
    exit 1
  fi
  sleep 10
done
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=$lock_wait install -y -qq --no-install-recommends "${missing[@]}"
