#!/usr/bin/env bash
# Installs the build tree into a fresh DESTDIR, as a packager does.
#   install_tree.sh CMAKE BUILD_DIR
set -euo pipefail
rm -rf "$INSTALL_ROOT"
DESTDIR=$INSTALL_ROOT "$1" --install "$2" --prefix "$PREFIX" > /dev/null
