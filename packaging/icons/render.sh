#!/usr/bin/env bash
# Renders the PNG sizes of the panel's icon from orbanel.svg (needs rsvg-convert, librsvg2-bin).
# The PNGs are kept in the tree, so a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$size"
    rsvg-convert -w "$size" -h "$size" orbanel.svg -o "$size/orbanel.png"
done
