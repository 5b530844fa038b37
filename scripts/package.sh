#!/usr/bin/env bash
# Builds the Debian packages libvelomux1, libvelomux-dev, orbanel and velomuxctl from the tree into
# build/packages/. The build folder (build/release unless given) is configured for /usr and
# shared with the test build, so a tree that is already built is only packed.
#
#   scripts/package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

dir=${1:-build/release}
out=build/packages

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    > /dev/null
cmake --build "$dir" -j "$(nproc)"
rm -rf "$dir/cpack" "$out"
(cd "$dir" && cpack -G DEB > cpack.log) || { cat "$dir/cpack.log"; exit 1; }
mkdir -p "$out"
cp "$dir"/cpack/*.deb "$out"/
ls -1 "$out"
