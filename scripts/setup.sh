#!/usr/bin/env bash
# Installs the Debian packages the project needs, and any named as arguments.
# Quiet and quick when all is there. Waits for the package manager's lock, which a fresh machine
# often holds for its own update at boot.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev zlib1g-dev libdeflate-dev lua5.4
  libsdl1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev fonts-dejavu-core
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth libpng-dev libxtst-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  apt_opts=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${apt_opts[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${apt_opts[@]}" install -y -qq "${missing[@]}" >/dev/null
fi
