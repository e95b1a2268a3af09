#!/usr/bin/env bash
# Makes Qt 6.4.2 for 64-bit Windows at /opt/qt6-mingw (Qt in qt-mingw/, its toolchain file
# mingw.cmake), for the Windows build of the program:
#   - from a prebuilt archive of it when one is at hand (QT_ARCHIVE, or
#     ../shared/windows/qt-6.4.2-mingw-x64.tar.xz beside the project), in seconds;
#   - otherwise cross-built here from Debian's own qt6-base source package with Debian's
#     MinGW-w64 compiler (about 45 minutes on 2 cores): qtbase only, release, shared, with its
#     bundled libjpeg, libpng, zlib, freetype, harfbuzz and pcre2; no OpenGL, D-Bus, network,
#     SQL or tablet events (Debian's source leaves out the tablet headers).
# Qt's CMake files name /opt/qt6-mingw, so that is where it goes. Needs root (apt, /opt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=/opt/qt6-mingw
prefix=$root/qt-mingw
[ -x "$prefix/bin/qt-cmake" ] && exit 0

source "$here/../packages.sh"
install_packages "${WINDOWS_PACKAGES[@]}" perl
archive=${QT_ARCHIVE:-$here/../../../shared/windows/qt-6.4.2-mingw-x64.tar.xz}
if [ -f "$archive" ]; then
    tar -C /opt -xJf "$archive"
    [ -x "$prefix/bin/qt-cmake" ] || { echo "build-qt: $archive holds no $prefix" >&2; exit 1; }
    echo "build-qt: Qt for Windows unpacked from $archive"
    exit 0
fi

echo "build-qt: building Qt 6.4.2 for Windows from Debian's source (about 45 minutes)"
mkdir -p "$root"
cd "$root"
if ! ls qt6-base_6.4.2*.orig.tar.xz >/dev/null 2>&1; then
    enable_source_packages
    apt-get source --download-only qt6-base=6.4.2+dfsg-10 >apt-source.log 2>&1 \
        || { tail -5 apt-source.log; exit 1; }
fi
rm -rf src build
mkdir src build
tar -xJf qt6-base_6.4.2*.orig.tar.xz -C src --strip-components=1
cp "$here/mingw-w64.cmake" mingw.cmake

cd build
../src/configure -prefix "$prefix" -release -xplatform win32-g++ -qt-host-path /usr \
    -nomake tests -nomake examples -no-opengl -no-dbus -no-feature-network -no-feature-sql \
    -no-feature-tabletevent -qt-zlib -qt-libjpeg -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre \
    -qt-doubleconversion \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/mingw.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$root/configure.log" 2>&1 \
    || { tail -30 "$root/configure.log"; exit 1; }
cmake --build . --parallel "$(nproc)" >"$root/build.log" 2>&1 || { tail -30 "$root/build.log"; exit 1; }
cmake --install . >"$root/install.log" 2>&1 || { tail -30 "$root/install.log"; exit 1; }
# The MinGW-w64 run-time DLLs that every program built with this compiler needs.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    f=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
    [ -f "$f" ] || f=$(find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32 -name "$dll" | head -1)
    cp "$f" "$prefix/bin/"
done
cd "$root"
rm -rf src build
echo "build-qt: Qt 6.4.2 for Windows in $prefix"
