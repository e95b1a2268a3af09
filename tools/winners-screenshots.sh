#!/usr/bin/env bash
# Screenshots of the winners view "中奖名单" for the operator guide, taken on the X display in
# $DISPLAY (a screen with a window manager; its size names the pictures): the chosen tier's
# page and the all-tiers page. The demo event goes on after a crash with 43 winners written
# before it, one of them without a photo, so that a name card shows among the photos.
# Usage: DISPLAY=:N tools/winners-screenshots.sh BUILD_DIR [OUT_DIR]
# Needs: xdotool imagemagick x11-utils (tools/packages.sh, TEST_PACKAGES).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/xdrive.sh"
begin_shots "$@"

screen=$(xdpyinfo | awk '/dimensions:/ && !s { s = $2 } END { print s }')
height=${screen#*x}
event="$work/event"
"$root/tools/make-demo-event.sh" "$build" "$event" "$screen" >/dev/null
# The demo's tiers with room for the winners below.
iconv -f GB18030 -t UTF-8 "$event/peizhi.a" |
    sed -e 's/^特等奖人数=[0-9]*/特等奖人数=40/' -e 's/^一等奖人数=[0-9]*/一等奖人数=10/' \
        -e 's/^二等奖人数=[0-9]*/二等奖人数=3/' | iconv -f UTF-8 -t GB18030 >"$work/peizhi.a"
mv "$work/peizhi.a" "$event/peizhi.a"
mapfile -t people < <(cd "$event/photo" && ls -- *.jpg | sed 's/\.jpg$//')
{
    for i in $(seq 0 29); do printf '%s  ------  三等奖\r\n' "${people[$i]}"; done
    printf '%s  ------  三等奖\r\n' "林小雨" # no photo: a name card
    for i in $(seq 30 39); do printf '%s  ------  二等奖\r\n' "${people[$i]}"; done
    for i in 40 41; do printf '%s  ------  一等奖\r\n' "${people[$i]}"; done
} | iconv -f UTF-8 -t GB18030 >"$event/抽奖结果.txt"
: >"$event/.prizedraw.lock" # left by a run that crashed

(cd "$event" && QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache" \
    exec ./prizedraw) &
program=$!
box=$(wait_window "信息")
sleep 0.5
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return # go on with the draw
window=$(wait_window "现场抽奖")
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1.5

# The first tier of the chooser (三等奖), then F3.
xdotool mousemove 234 $((height - 58)) click 1
sleep 0.3
xdotool key Down
sleep 0.8
xdotool mousemove 0 $((height / 2))
xdotool key F3
sleep 1.5
shot "$screen-12-winners"
xdotool key Tab
sleep 1
shot "$screen-13-winners-all"
xdotool key Escape
