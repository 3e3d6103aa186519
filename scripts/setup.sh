#!/usr/bin/env bash
# Installs the Debian packages the project needs, and any named as arguments.
# Quiet and quick when all is there.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev zlib1g-dev libsdl1.2-dev lua5.4 "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
