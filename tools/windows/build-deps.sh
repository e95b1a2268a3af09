#!/usr/bin/env bash
# Cross-builds for Windows x86-64 the libraries the program links on Linux, from Debian's own
# source packages of the same versions: SDL2 and SDL2_mixer (sound), libzip (reading rosters),
# libxlsxwriter (the results workbook), OpenSSL's libcrypto (the hashes a verifiable draw is
# made of) and libqrencode (its codes on the screen); zlib is Debian's libz-mingw-w64-dev. One
# code path for sound, rosters, workbooks and the draw's proofs on both systems.
#
#   tools/windows/build-deps.sh PREFIX
#
# Installs into PREFIX (headers, import libraries, DLLs in PREFIX/bin, CMake and pkg-config
# files). A PREFIX that holds the stamp of these versions is left as it is, so a build folder
# keeps them from one build to the next. Needs root (apt) once.
set -euo pipefail
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
versions="libsdl2=2.26.5+dfsg-1 libsdl2-mixer=2.6.2+dfsg-2 libzip=1.7.3-1 libxlsxwriter=1.1.4-2
          qrencode=4.1.1-1"
# OpenSSL is taken in the newest version the machine's registries offer: Debian replaces it
# in point and security releases, and a mirror keeps only the current one.
stamp="$prefix/.built-$(echo $versions openssl | tr ' =+~' '_\-\-\-')"
[ -f "$stamp" ] && exit 0

source "$here/../packages.sh"
# OpenSSL configures itself with perl.
install_packages "${WINDOWS_PACKAGES[@]}" perl

work="$prefix.work"
rm -rf "$work"
mkdir -p "$work" "$prefix"
cd "$work"
enable_source_packages
openssl=$(apt-cache showsrc openssl | awk '/^Version:/ { print $2 }' | sort -V | tail -1)
[ -n "$openssl" ] || { echo "build-deps: no source package of openssl"; exit 1; }
# Only the upstream tarballs are built (Debian's patches are for its own packaging), and a
# mirror may keep those when it has dropped an older debian.tar.
# shellcheck disable=SC2086
apt-get source --download-only --tar-only $versions "openssl=$openssl" >apt-source.log 2>&1 || { tail -5 apt-source.log; exit 1; }

unpack() { # NAME ORIG-TARBALL-GLOB
    mkdir -p "src-$1"
    tar -xf $2 -C "src-$1" --strip-components=1
}
unpack sdl2 'libsdl2_*.orig.tar.*'
unpack mixer 'libsdl2-mixer_*.orig.tar.*'
unpack zip 'libzip_*.orig.tar.*'
unpack xlsx 'libxlsxwriter_*.orig.tar.*'
unpack openssl 'openssl_*.orig.tar.gz'
unpack qrencode 'qrencode_*.orig.tar.*'

build() { # NAME CMAKE-ARGUMENTS...
    local name=$1; shift
    cmake -S "src-$name" -B "build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DPRIZEDRAW_DEPS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" \
        >"$name.log" 2>&1 || { tail -20 "$name.log"; exit 1; }
    cmake --build "build-$name" -j "$(nproc)" >>"$name.log" 2>&1 || { tail -20 "$name.log"; exit 1; }
    cmake --install "build-$name" >>"$name.log" 2>&1 || { tail -20 "$name.log"; exit 1; }
}
build sdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
# WAV and MP3 (the program's winner sound and the operator's music), decoded inside the DLL.
build mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
build zip -DBUILD_SHARED_LIBS=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON
build xlsx -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF
# The tool libqrencode installs without is its PNG writer: the program draws the code itself.
build qrencode -DBUILD_SHARED_LIBS=ON -DWITH_TOOLS=NO -DWITH_TESTS=NO
# Its CMake puts the DLL beside the import library; the program's DLLs are all in bin/.
mv "$prefix"/lib/libqrencode*.dll "$prefix/bin/"
# Only libcrypto is used (hashes, HMAC, the system's random bytes): no engines, no loadable
# providers, no command-line tool. build_libs makes libssl too, which costs little and is not
# installed into the package.
(
    cd src-openssl
    CC=gcc-posix ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" \
        --libdir=lib shared no-tests no-engine no-module no-legacy >../openssl.log 2>&1
    make -j "$(nproc)" build_libs >>../openssl.log 2>&1
    make install_dev >>../openssl.log 2>&1
) || { tail -20 openssl.log; exit 1; }
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$prefix/bin/"
cd /
rm -rf "$work"
touch "$stamp"
echo "build-deps: SDL2, SDL2_mixer, libzip, libxlsxwriter, libcrypto and libqrencode for Windows in $prefix"
