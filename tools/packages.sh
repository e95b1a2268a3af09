# Debian 12 packages the project needs, and an installer that only installs what is missing.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libsdl2-mixer-dev libgl-dev
                libxcb1-dev libzip-dev libxlsxwriter-dev libssl-dev libqrencode-dev)
RUN_PACKAGES=(libqt6widgets6 libqt6gui6 qt6-qpa-plugins qt6-wayland libsdl2-mixer-2.0-0
              libzip4 libxlsxwriter4 libssl3 libqrencode4
              fonts-noto-cjk fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai xdg-utils)
TEST_PACKAGES=(clang-format xvfb openbox xdotool xclip x11-utils xcompmgr imagemagick weston qt6-wayland unzip
               xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
               fonts-noto-cjk fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai
               python3-fonttools fonts-dejavu-core)
# The Windows build: the MinGW-w64 cross compiler, the host's Qt tools (moc, rcc) for the
# Windows Qt, zlib for Windows, source packages of the libraries, wine to run the tests, zip.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
                  mingw-w64-tools libz-mingw-w64-dev qt6-base-dev qt6-base-dev-tools dpkg-dev
                  xz-utils wine wine64 zip)

install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Lets apt fetch Debian's source packages from the registries it already uses for binary
# ones, whichever way they are listed: deb822 (debian.sources, as an installer writes it) or
# one line each (sources.list, as debootstrap and older systems have it).
enable_source_packages() {
    local lists=/etc/apt/sources.list.d
    if grep -rqsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' /etc/apt/sources.list "$lists"; then
        return 0
    fi
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if [ -f "$lists/debian.sources" ]; then
        sed 's/^Types: deb$/Types: deb-src/' "$lists/debian.sources" | $sudo tee "$lists/debian-src.sources" >/dev/null
    fi
    if grep -qsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list | $sudo tee "$lists/debian-src.list" >/dev/null
    fi
    $sudo apt-get update -qq
}
