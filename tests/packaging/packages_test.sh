#!/usr/bin/env bash
# The Debian packages in build/packages/, unpacked with dpkg-deb into private roots, never
# installed: each holds what it should and nothing of another, their dependencies come from the
# binaries, lintian finds no error, the font the panel recommends has every character the panel
# shows, the manual pages and docs/packaging.md say what the unpacked programs do, and the packages
# unpacked together make a tree whose library and panel work.
#
#   tests/packaging/packages_test.sh BUILD_DIR [PACKAGE_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$1
packages=${2:-build/packages}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=usr/lib/$multiarch
declare -A expected=(
    [libvelomux1]="
        ./$lib/libvelomux.so.1 ./$lib/libvelomux.so.1.0
        ./usr/share/doc/libvelomux1/changelog.Debian.gz ./usr/share/doc/libvelomux1/copyright"
    [libvelomux-dev]="
        ./$lib/libvelomux.so ./usr/include/velomux.h ./$lib/pkgconfig/velomux.pc
        ./$lib/cmake/velomux/velomuxConfig.cmake ./$lib/cmake/velomux/velomuxConfigVersion.cmake
        ./$lib/cmake/velomux/velomuxTargets.cmake
        ./$lib/cmake/velomux/velomuxTargets-relwithdebinfo.cmake
        ./usr/share/doc/libvelomux-dev/changelog.Debian.gz
        ./usr/share/doc/libvelomux-dev/copyright"
    [orbanel]="
        ./usr/bin/orbanel ./usr/bin/orbanel-simulated-head
        ./usr/lib/orbanel/orbanel ./usr/lib/orbanel/modules/orbanel-joystick.so ./usr/lib/orbanel/rimso.ini
        ./usr/share/applications/orbanel.desktop
        ./usr/share/icons/hicolor/scalable/apps/orbanel.svg
        $(for s in 16 22 24 32 48 64 128 256; do
            echo "./usr/share/icons/hicolor/${s}x${s}/apps/orbanel.png"
        done)
        ./usr/share/man/man1/orbanel.1.gz ./usr/share/man/man1/orbanel-simulated-head.1.gz
        ./usr/share/doc/orbanel/changelog.Debian.gz ./usr/share/doc/orbanel/copyright"
)
if [ -f tools/velomuxctl/CMakeLists.txt ]; then
    expected[velomuxctl]="
        ./usr/bin/velomuxctl ./usr/share/man/man1/velomuxctl.1.gz
        ./usr/share/bash-completion/completions/velomuxctl
        ./usr/share/doc/velomuxctl/changelog.Debian.gz ./usr/share/doc/velomuxctl/copyright"
fi

# Contents: exactly the expected files and links of each package.
for package in "${!expected[@]}"; do
    debs=("$packages/${package}_"*.deb)
    [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single package $package"
    deb=${debs[0]}
    dpkg-deb -x "$deb" "$work/$package"
    dpkg-deb -x "$deb" "$work/all"
    dpkg-deb -e "$deb" "$work/$package.control"
    (cd "$work/$package" && find . ! -type d | sort) > "$work/$package.has"
    tr ' ' '\n' <<< "${expected[$package]}" | sed '/^ *$/d; s/^ *//' | sort > "$work/$package.wants"
    diff -u "$work/$package.wants" "$work/$package.has" || fail "contents of $package"
done

field() {  # package field
    dpkg-deb -f "$packages/${1}_"*.deb "$2"
}
version=$(field libvelomux1 Version)
[ "$(readlink "$work/all/usr/bin/orbanel")" = ../lib/orbanel/orbanel ] || fail "bin/orbanel link"

# Dependencies: from the binaries (shlibdeps) for other packages, exact between ours.
grep -q "^libvelomux 1 libvelomux1" "$work/libvelomux1.control/shlibs" || fail "no shlibs file"
wants=("libvelomux1 libc6 (>=" "libvelomux1 libstdc++6 (>=" "libvelomux-dev libvelomux1 (= $version)"
    "orbanel libvelomux1 (= $version)" "orbanel libqt6widgets6 (>=" "orbanel libsdl2-2.0-0 (>="
    "orbanel libc6 (>=")
if [ -n "${expected[velomuxctl]:-}" ]; then
    wants+=("velomuxctl libvelomux1 (= $version)" "velomuxctl libc6 (>=")
fi
for want in "${wants[@]}"; do
    package=${want%% *}
    grep -qF "${want#* }" <<< "$(field "$package" Depends)" \
        || fail "$package does not depend on ${want#* }: $(field "$package" Depends)"
done
for package in libvelomux1 orbanel ${expected[velomuxctl]:+velomuxctl}; do
    grep -q dialout <<< "$(field "$package" Description)" || fail "$package does not explain dialout"
done

# The completion file needs bash-completion, which minimal systems lack.
if [ -n "${expected[velomuxctl]:-}" ]; then
    grep -qx bash-completion <<< "$(field velomuxctl Recommends)" \
        || fail "velomuxctl does not recommend bash-completion"
fi

# The manual pages against the programs: the options each --help lists are those its page
# describes, the version they print is the package's, and the pages' headers agree with it.
upstream=${version%-*}
run() {  # program [argument...], from the unpacked tree
    LD_LIBRARY_PATH="$work/all/$lib" "$work/all/usr/bin/$@"
}
options() {  # the long options in a text, one a line
    sed 's/\\-/-/g' | grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u
}
pages=(orbanel orbanel-simulated-head ${expected[velomuxctl]:+velomuxctl})
for program in "${pages[@]}"; do
    page=$work/all/usr/share/man/man1/$program.1.gz
    zcat "$page" | grep -q "^\.TH .* \"December 2026\" \"orbanel $upstream\"" \
        || fail "the header of $program.1: $(zcat "$page" | grep '^\.TH')"
    [ "$program" = orbanel ] && continue  # opens a window: its one option is checked below
    diff -u <({ run "$program" --help; echo --help; } | options) <(zcat "$page" | options) \
        || fail "the options of $program --help and of its manual page differ"
done
[ "$(run orbanel --version)" = "orbanel $upstream" ] || fail "orbanel --version"
zcat "$work/all/usr/share/man/man1/orbanel.1.gz" | options | grep -qx -- --version \
    || fail "orbanel.1 does not describe --version"
if [ -n "${expected[velomuxctl]:-}" ]; then
    [ "$(run velomuxctl --version)" = "velomuxctl $upstream" ] || fail "velomuxctl --version"
fi
refused=$(run orbanel-simulated-head --fault nonsense 2>&1 || true)
grep -q "^orbanel-simulated-head: --fault" <<< "$refused" \
    || fail "orbanel-simulated-head's messages carry another name: $refused"
zcat "$work/all/usr/share/man/man1/orbanel.1.gz" | grep -q VELOMUX_TRACE \
    || fail "orbanel.1 does not describe VELOMUX_TRACE"

# docs/packaging.md names every package and every program, page, module and completion they install.
for package in "${!expected[@]}"; do
    grep -qF "| \`$package\` |" docs/packaging.md || fail "docs/packaging.md's package table lacks $package"
done
while read -r file; do
    grep -qF "$(basename "$file" .gz)" docs/packaging.md || fail "docs/packaging.md does not mention ${file#./}"
done < <(cd "$work/all" && find ./usr/bin ./usr/share/man ./usr/lib/orbanel \
    ./usr/share/bash-completion ! -type d 2>/dev/null)

# The recommended font has every character the panel's texts use outside ASCII.
font=$(field orbanel Recommends | sed 's/[ |,].*//')
[ -n "$font" ] || fail "the panel recommends no font"
grep -q "install ok installed" <<< "$(dpkg-query -W -f='${Status}' "$font" 2>/dev/null)" \
    || fail "$font is not installed (scripts/install-deps.sh installs it)"
dpkg -L "$font" | grep -E '\.(ttf|otf|ttc)$' > "$work/font-files" || fail "$font has no fonts"
export LC_ALL=C.UTF-8
grep -rhoP '"(?:[^"\\]|\\.)*"' orbanel --include='*.cpp' --include='*.h' \
    | grep -oP '[^\x00-\x7F]' | sort -u > "$work/characters"
grep -q '～' "$work/characters" && grep -q 'バ' "$work/characters" || fail "panel texts not found"
while read -r character; do
    code=$(printf '%x' "'$character")
    grep -qxF -f "$work/font-files" <<< "$(fc-list --format='%{file}\n' ":charset=$code")" \
        || fail "$font lacks $character (U+$code)"
done < "$work/characters"

# lintian: no error. Warnings kept on purpose are listed in docs/packaging.md.
lintian --fail-on error --tag-display-limit 0 "$packages"/*.deb > "$work/lintian" 2>&1 \
    || { cat "$work/lintian"; fail "lintian"; }
cat "$work/lintian"

# The packages unpacked together work as an installed tree.
env=(INSTALL_ROOT="$work/all" PREFIX=/usr LIBDIR="lib/$multiarch" BINDIR=bin
    INCLUDEDIR=include DATADIR=share MANDIR=share/man PROGRAM_DIR=lib/orbanel SOURCE_DIR="$PWD")
env "${env[@]}" tests/install/library_use_test.sh pkg-config cmake > "$work/use.log" 2>&1 \
    || { cat "$work/use.log"; fail "library from the packages"; }
env "${env[@]}" tests/install/panel_test.sh "$build/tests/install/panel_probe.so" \
    > "$work/panel.log" 2>&1 || { cat "$work/panel.log"; fail "panel from the packages"; }
echo "${#expected[@]} packages checked"
