#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the packaging and the demonstration need.
# fonts-ipafont-gothic draws the panel's Japanese texts and its fullwidth wave dash; with
# fonts-dejavu-core and fonts-wine (Tahoma's metrics) it makes the three fonts the panel's windows
# are laid out under in the tests.
set -euo pipefail
packages=(
    cmake ninja-build g++ clang clang-format libclang-rt-dev
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    qt6-base-dev libsdl2-dev
    xvfb xauth xdotool imagemagick
    dpkg-dev pkgconf lintian desktop-file-utils man-db fontconfig
    fonts-ipafont-gothic fonts-dejavu-core fonts-wine python3
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
