#!/usr/bin/env bash
# Renders the PNG sizes of the panel's icon and the Windows .ico from orbanel.svg (needs
# rsvg-convert, librsvg2-bin).
# The PNGs are kept in the tree, so a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$size"
    rsvg-convert -w "$size" -h "$size" orbanel.svg -o "$size/orbanel.png"
done
# The Windows icon: every size in one .ico (needs ImageMagick's convert).
convert 16/orbanel.png 24/orbanel.png 32/orbanel.png 48/orbanel.png 64/orbanel.png \
    128/orbanel.png 256/orbanel.png orbanel.ico
