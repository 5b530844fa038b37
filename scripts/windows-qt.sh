#!/usr/bin/env bash
# Qt for Windows (x86-64, MinGW-w64 posix threads), built once from Debian's own qt6-base source
# package at the host's Qt version, so that the host's moc, rcc and uic serve the cross build.
# Installs into a cache folder outside the tree, keyed by Qt version and toolchain, and reuses it
# when present. Prints the install prefix on its last line.
#
#   ORBANEL_QT_MINGW   use this prefix instead (built there when it holds no Qt yet)
#   ORBANEL_QT_CACHE   the folder that holds the cached builds (default ~/.cache/orbanel)
#
# Cold, on two cores, this takes about 40 to 60 minutes; a warm cache takes a second.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

triple=x86_64-w64-mingw32
need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo_cmd=""
        [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
        $sudo_cmd apt-get update >&2
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends \
            "${missing[@]}" >&2
    fi
}
need_packages qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix cmake ninja-build \
    dpkg-dev

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/^[0-9]*://; s/[-+~].*//')
gcc_version=$($triple-g++-posix -dumpversion)
cache=${ORBANEL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orbanel}
prefix=${ORBANEL_QT_MINGW:-$cache/qt-$qt_version-$triple-posix-gcc$gcc_version}

if [ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] &&
    [ -f "$prefix/lib/cmake/Qt6Test/Qt6TestConfig.cmake" ] &&
    [ -f "$prefix/plugins/platforms/qwindows.dll" ]; then
    echo "windows-qt.sh: Qt $qt_version for $triple is cached in $prefix" >&2
    echo "$prefix"
    exit 0
fi

start=$SECONDS
work=$cache/src-qt-$qt_version
mkdir -p "$work"

# --- the source, from Debian's archive ----------------------------------------------------------
src=$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
    # A deb-src entry for the suites the binary packages come from, beside the existing source.
    if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
        list=/etc/apt/sources.list.d/orbanel-deb-src.sources
        sudo_cmd=""
        [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                $sudo_cmd tee "$list" >/dev/null
        else
            grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
                $sudo_cmd tee /etc/apt/sources.list.d/orbanel-deb-src.list >/dev/null
        fi
        $sudo_cmd apt-get update >&2
    fi
    (cd "$work" && apt-get source --download-only "qt6-base=$(dpkg-query -W -f='${Version}' \
        qt6-base-dev)" >&2)
    dsc=$(ls "$work"/qt6-base_*.dsc | head -n1)
    rm -rf "$work/qt6-base-$qt_version"
    # Unpacked without the Debian patches: only Qt's own source is built.
    (cd "$work" && dpkg-source --skip-patches -x "$dsc" "qt6-base-$qt_version" >&2)
    src=$work/qt6-base-$qt_version
fi
echo "windows-qt.sh: source ready after $((SECONDS - start)) s" >&2

# --- configure and build --------------------------------------------------------------------------
build=$work/build-$triple
mkdir -p "$build"
jobs=$(nproc)
# Direct2D goes with DirectWrite 3: in 6.4.2 the Windows platform plug-in asks for the DirectWrite
# font database whenever directwrite3 is on, but Gui builds it only with direct2d.
off=(sql network dbus concurrent xml printsupport vulkan opengl tabletevent freetype harfbuzz
    jpeg gif sessionmanager testlib_selfcover direct2d directwrite3)
flags=()
for f in "${off[@]}"; do flags+=("-DFEATURE_$f=OFF"); done
cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DBUILD_SHARED_LIBS=ON \
    -DINPUT_opengl=no \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
    "${flags[@]}" >&2
cmake --build "$build" -j "$jobs" >&2
cmake --install "$build" >&2
echo "windows-qt.sh: Qt $qt_version for $triple built in $((SECONDS - start)) s into $prefix" >&2
echo "$prefix"
