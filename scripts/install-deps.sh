#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with. Quick when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev
    libvorbisidec-dev libopenmpt-dev libmpg123-dev libopenjp2-7-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    # the peer that the blit benchmarks compare with
    libpixman-1-dev
    libcairo2-dev libvorbis-dev
    # test tools: a virtual X display driven by xdotool, and an independent image decoder
    xvfb xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
