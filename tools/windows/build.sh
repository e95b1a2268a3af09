#!/usr/bin/env bash
# The Windows build, on Debian 12: installs the cross compiler and wine, makes Qt for Windows
# (build-qt.sh) and the libraries (build-deps.sh, cached in BUILD/deps by their versions),
# then builds the program, its tests of the logic and the package
# BUILD/prizedraw-<version>-windows-x64.zip.
#
#   tools/windows/build.sh [BUILD]      (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
tools/windows/build-qt.sh
tools/windows/build-deps.sh "$PWD/$build/deps"
mkdir -p "$build"
/opt/qt6-mingw/qt-mingw/bin/qt-cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPRIZEDRAW_WERROR=ON -DPRIZEDRAW_DEPS_PREFIX="$PWD/$build/deps" >"$build/configure.log" 2>&1 \
    || { tail -30 "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)"
cmake --build "$build" --target package >/dev/null
ls "$build"/prizedraw-*-windows-x64.zip
