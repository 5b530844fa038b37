# Shared by the tests of the installed tree. CMake passes the tree's places in the environment:
# INSTALL_ROOT (the DESTDIR), PREFIX, and LIBDIR, BINDIR, INCLUDEDIR, DATADIR, MANDIR and
# PROGRAM_DIR relative to the prefix.
set -euo pipefail

root=$INSTALL_ROOT$PREFIX
work=$(mktemp -d)
head_pid=
cleanup() {
    if [ -n "$head_pid" ]; then
        kill "$head_pid" 2>/dev/null || true
        wait "$head_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Starts the installed simulated head on a pseudo-terminal linked as COM$1 in $work/ports.
start_simulated_head() {
    local com=$1
    "$root/$BINDIR/orbanel-simulated-head" --ports-dir "$work/ports" --com "$com" --tcp-port 0 \
        --quiet > "$work/head.log" 2>&1 &
    head_pid=$!
    for _ in $(seq 100); do
        [ -e "$work/ports/com$com" ] && return 0
        kill -0 "$head_pid" 2>/dev/null || break
        sleep 0.05
    done
    cat "$work/head.log" >&2
    fail "the installed simulated head did not start"
}
