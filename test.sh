#!/usr/bin/env bash
# Installs what the tests need (Debian 12), builds with warnings as errors and runs every
# test through ctest. Tests that need a real X server run under an Xvfb started here.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRIZEDRAW_WERROR=ON
cmake --build "$build" -j "$(nproc)"
cmake --build "$build" --target format-check

# A private X server with a window manager for the end-to-end tests.
display_number=$((90 + RANDOM % 100))
Xvfb ":$display_number" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $wm_pid $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm_pid=$!

ctest --test-dir "$build" --output-on-failure -j 2

# ---- the Windows build (tools/windows/) ----
# The same program cross-built for Windows in build-windows/: its tests of the logic under
# wine, then its package unpacked and an event drawn with it under wine in the X server above,
# and fifty exits of it through the exit box.
tools/windows/build.sh build-windows
# wine's own folder is made once, without a display and without offering to fetch its .NET
# and browser parts, so that no window of its own waits for an answer.
env -u DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot --init
env -u DISPLAY wineserver --wait
ctest --test-dir build-windows --output-on-failure -j 2
PRIZEDRAW_WINDOWS_ZIP="$(ls "$PWD"/build-windows/prizedraw-*-windows-x64.zip)" \
    ctest --test-dir "$build" --output-on-failure -R '^test_windows_(package|exit|dpi)$'
# ---- end of the Windows build ----

# ---- sanitizers and fuzzing (tools/sanitize.sh) ----
# Every test again in the clang build with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer (build-asan/), under the same X server, and each fuzz target for a short
# smoke run on its seed corpus.
tools/sanitize.sh
# ---- end of sanitizers and fuzzing ----
