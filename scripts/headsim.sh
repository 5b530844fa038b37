#!/usr/bin/env bash
# Builds the simulated head and velomuxctl, then serves one simulated head until Ctrl+C: as COM1 in
# the port folder build/ports (VELOMUX_PORTS=build/ports) and on TCP 127.0.0.1:2000. Further options
# go to headsim-server, for example a second head that misbehaves:
#   scripts/headsim.sh --com 2 --tcp-port 2001 --fault refuse:4
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target headsim-server velomuxctl >/dev/null
mkdir -p build/ports
exec build/release/headsim/headsim-server --ports-dir build/ports --com 1 --tcp-port 2000 "$@"
