#!/usr/bin/env bash
# A small C program built against the installed tree, through pkg-config or through
# find_package(velomux), talks to the installed simulated head and must have loaded the installed
# library, not the one in the build tree.
#   library_use_test.sh pkg-config|cmake CMAKE
source "$(dirname "$0")/common.sh"
how=$1
cmake=$2
consumer_src=$(dirname "$0")/consumer
unset LD_LIBRARY_PATH

case $how in
pkg-config)
    # A DESTDIR tree is a staged root: pkg-config adds it to the paths it gives.
    export PKG_CONFIG_PATH=$root/$LIBDIR/pkgconfig PKG_CONFIG_SYSROOT_DIR=$INSTALL_ROOT
    [ "$(pkg-config --modversion velomux)" = 1.0 ] || fail "pkg-config version"
    # shellcheck disable=SC2046
    cc -std=c99 -Wall -Wextra -Werror -o "$work/consumer" "$consumer_src/consumer.c" \
        $(pkg-config --cflags --libs velomux)
    run=(env LD_LIBRARY_PATH="$root/$LIBDIR" "$work/consumer")
    ;;
cmake)
    # The program's run path, which CMake sets for the imported library, finds it.
    "$cmake" -S "$consumer_src" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$root" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" \
        > "$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
    grep -q "^velomux_DIR:PATH=$root/$LIBDIR/cmake/velomux\$" "$work/build/CMakeCache.txt" \
        || fail "find_package did not find the installed package"
    "$cmake" --build "$work/build" > "$work/build.log" || { cat "$work/build.log"; fail build; }
    run=("$work/build/consumer")
    ;;
*)
    fail "unknown way $how"
    ;;
esac

start_simulated_head 3
VELOMUX_PORTS=$work/ports "${run[@]}" 3 > "$work/out" || { cat "$work/out"; fail "run"; }
cat "$work/out"
installed=$(realpath "$root/$LIBDIR/libvelomux.so.1")
[ "$(grep -c '^library ' "$work/out")" = 1 ] || fail "the library was not loaded exactly once"
grep -qx "library $installed" "$work/out" || fail "loaded another library than $installed"
grep -q '^main .*, pan .*, tilt ' "$work/out" || fail "no version texts from the head"
