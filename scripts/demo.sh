#!/usr/bin/env bash
# Builds the panel and the simulated head, starts the simulated head (COM1 through a private port folder, and TCP
# 127.0.0.1:2000) with its view window, and opens the control panel. The panel connects when CONNECT is pressed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target orbanel headsim-server

ports=$(mktemp -d)
export VELOMUX_PORTS=$ports
build/release/headsim/headsim-server --ports-dir "$ports" --com 1 --tcp-port 2000 --view &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$ports"' EXIT
for _ in $(seq 50); do [ -e "$ports/com1" ] && break; sleep 0.1; done
build/release/orbanel/orbanel
