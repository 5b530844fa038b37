#!/usr/bin/env bash
# What `cmake --install` puts where: the library with its links, the development files, the
# panel with rimso.ini in its program folder behind a relative link, the simulated head, the
# desktop entry, icons and manual pages. No text file and no run path points back into the build
# tree (debug information of an unstripped build does; packages are stripped).
#   layout_test.sh BUILD_DIR
source "$(dirname "$0")/common.sh"
build=$1
lib=$root/$LIBDIR

# The library: real file, soname link, development link.
[ -f "$lib/libvelomux.so.1.0" ] && [ ! -L "$lib/libvelomux.so.1.0" ] || fail "libvelomux.so.1.0"
[ "$(readlink "$lib/libvelomux.so.1")" = libvelomux.so.1.0 ] || fail "libvelomux.so.1 link"
[ "$(readlink "$lib/libvelomux.so")" = libvelomux.so.1 ] || fail "libvelomux.so link"
grep -q 'Library soname: \[libvelomux.so.1\]' <<< "$(readelf -d "$lib/libvelomux.so.1.0")" \
    || fail "soname"
cmp -s "$root/$INCLUDEDIR/velomux.h" "$SOURCE_DIR/velomux/include/velomux.h" || fail "velomux.h"

# pkg-config file for this prefix.
pc=$lib/pkgconfig/velomux.pc
grep -qx "prefix=$PREFIX" "$pc" || fail "velomux.pc names another prefix: $(grep ^prefix= "$pc")"
for f in velomuxConfig.cmake velomuxConfigVersion.cmake velomuxTargets.cmake; do
    [ -f "$lib/cmake/velomux/$f" ] || fail "missing $f"
done

# The panel in its program folder, reached through a relative link in bin/.
link=$root/$BINDIR/orbanel
target=$(readlink "$link") || fail "bin/orbanel is not a link"
case $target in /*) fail "bin/orbanel is an absolute link: $target" ;; esac
[ "$(realpath "$link")" = "$(realpath "$root/$PROGRAM_DIR/orbanel")" ] || fail "link target"
[ -x "$root/$PROGRAM_DIR/orbanel" ] || fail "the panel is not executable"
cmp -s "$root/$PROGRAM_DIR/rimso.ini" "$SOURCE_DIR/orbanel/res/rimso.ini" || fail "rimso.ini"
[ -x "$root/$BINDIR/orbanel-simulated-head" ] || fail "the simulated head"

# Run paths: none, or relative to the program, and never into the build tree.
for binary in "$root/$PROGRAM_DIR/orbanel" "$root/$BINDIR/orbanel-simulated-head" \
    "$lib/libvelomux.so.1.0"; do
    runpath=$(readelf -d "$binary" | sed -n 's/.*R.*PATH.*\[\(.*\)\]/\1/p')
    case $runpath in
    "") ;;
    '$ORIGIN'/*)
        dir=${runpath/\$ORIGIN/$(dirname "$binary")}
        [ "$(realpath "$dir")" = "$(realpath "$lib")" ] || fail "$binary searches $runpath" ;;
    *) fail "$binary has the search path $runpath" ;;
    esac
done
if grep -rlIF "$build" "$root" > "$work/leaks"; then
    fail "files naming the build folder: $(cat "$work/leaks")"
fi

# Desktop entry and icons.
desktop=$root/$DATADIR/applications/orbanel.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "Exec=orbanel" "$desktop" && grep -qx "Icon=orbanel" "$desktop" || fail "Exec or Icon"
icons=$root/$DATADIR/icons/hicolor
[ -f "$icons/scalable/apps/orbanel.svg" ] || fail "scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/orbanel.png
    # Width and height from the PNG header.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# Manual pages, compressed, that man formats without a warning.
pages=(orbanel orbanel-simulated-head)
[ -x "$root/$BINDIR/velomuxctl" ] && pages+=(velomuxctl)
for page in "${pages[@]}"; do
    gz=$root/$MANDIR/man1/$page.1.gz
    [ -f "$gz" ] || fail "no manual page $page"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$gz" 2>&1 > /dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done
echo "installed tree complete"
