#!/usr/bin/env bash
# Screenshots of the demo event for the operator guide and for judging the layout on the
# screens an event meets: 1366 × 768, 1920 × 1080, 3840 × 2160 at scale factors 1 and 2, the
# LED walls 3840 × 1080 and 5760 × 1080, a portrait 1080 × 1920, and an event laid out for
# 1920 × 1080 shown on 1366 × 768 (a folder copied to another computer). Each screen gets
# its own Xvfb with openbox; the program is driven with xdotool the way an operator drives it.
# Usage: tools/screenshots.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to docs/screenshots)
# Needs: xvfb openbox xdotool imagemagick x11-utils (tools/packages.sh, TEST_PACKAGES).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=${2:-$root/docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

free_display() {
    local n
    for n in $(seq 140 199); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
    done
    return 1
}

source "$root/tools/xdrive.sh"

# An X screen of WIDTH HEIGHT on a free display, with openbox: sets display, server and wm (the
# caller's locals).
new_screen() {
    local n
    n=$(free_display)
    display=":$n"
    Xvfb "$display" -screen 0 "$1x$2x24" -nolisten tcp >/dev/null 2>&1 &
    server=$!
    pids+=("$server")
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=$display openbox >/dev/null 2>&1 &
    wm=$!
    pids+=("$wm")
}

# The program of the event folder EVENT at scale factor SCALE on $display, its window active:
# sets program and window (the caller's locals) and exports DISPLAY.
start_program() {
    (cd "$1" && DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$2 \
        SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache" exec ./prizedraw) &
    program=$!
    pids+=("$program")
    export DISPLAY=$display
    window=$(wait_window "现场抽奖")
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    sleep 1.5
}

# One screen: WIDTH HEIGHT SCALE NAME GUIDE(1 = every operator screen, 0 = layout only)
# [COMPOSITOR(1 = with xcompmgr: only the fireworks, as NAME-04-fireworks-compositor)]
# [LAYOUT (the screen size in logical pixels the demo event is laid out for, when another)].
one_screen() {
    local width=$1 height=$2 scale=$3 name=$4 guide=$5 compositor=${6:-0}
    local layout=${7:-$((width / scale))x$((height / scale))}
    local display program wm server window
    new_screen "$width" "$height"
    local composer="" suffix=""
    if [ "$compositor" = 1 ]; then
        DISPLAY=$display xcompmgr >/dev/null 2>&1 &
        composer=$!
        pids+=("$composer")
        suffix="-compositor"
        guide=0
    fi

    local event="$work/event-$name$suffix"
    # Laid out for the screen in logical pixels, as the program sees it.
    "$root/tools/make-demo-event.sh" "$build" "$event" "$layout" >/dev/null
    start_program "$event" "$scale"
    [ "$compositor" = 1 ] || shot "$name-01-start"

    # Places in device pixels: the chooser stands 45 logical pixels above the screen's foot.
    local lh=$((height / scale))
    local chooser_x=$(((180 + 54) * scale)) chooser_y=$(((lh - 45 - 13) * scale))
    xdotool mousemove "$chooser_x" "$chooser_y" click 1
    sleep 0.3
    xdotool key Down # the first tier of the list
    sleep 0.8
    [ "$guide" = 1 ] && shot "$name-02-tier"

    xdotool key Return # Start
    sleep 1.2
    [ "$guide" = 1 ] && shot "$name-03-rolling"
    xdotool key Return # Stop: the winner, then fireworks for four seconds
    sleep 1.6 # the shows are at their fullest from about one and a half seconds
    shot "$name-04-fireworks$suffix"
    sleep 3.4
    [ "$compositor" = 1 ] || shot "$name-05-winner"

    if [ "$guide" = 1 ]; then
        # The operator's menu opens on a right press on the background.
        xdotool mousemove $((60 * scale)) $((300 * scale)) click 3
        sleep 0.8
        shot "$name-06-menu"
        xdotool key Down Down Down Return # "奖项设置"
        local gate=""
        for _ in $(seq 50); do
            gate=$(xdotool getactivewindow 2>/dev/null || true)
            [ -n "$gate" ] && [ "$gate" != "$window" ] && break
            sleep 0.2
        done
        sleep 0.8
        shot "$name-07-password"
        # No password is set in the demo event: "进入设置" with an empty box opens the panel.
        xdotool mousemove --window "$gate" 116 96 click 1
        sleep 1.0
        shot "$name-08-settings"
    fi

    kill "$program" $composer "$wm" "$server" 2>/dev/null || true
    wait "$program" $composer "$wm" "$server" 2>/dev/null || true
    unset DISPLAY
}

# A tier drawn many a press: the demo's "纪念奖" (20 winners, 10 a press), or with PER_PRESS 100
# a tier of 300 with a hundred more guests in the folder. Rolling, fireworks, the winners, and
# (GUIDE 1) the abandon's list of the batch.
# batch_screen WIDTH HEIGHT NAME PER_PRESS GUIDE
batch_screen() {
    local width=$1 height=$2 name=$3 per_press=$4 guide=$5
    local display program wm server window
    new_screen "$width" "$height"
    local event="$work/event-$name-batch$per_press"
    "$root/tools/make-demo-event.sh" "$build" "$event" "${width}x${height}" >/dev/null
    if [ "$per_press" != 10 ]; then
        "$build/tools/photogen/photogen" --out "$work/guests" --count 100 --seed 4242 >/dev/null
        for f in "$work"/guests/*.jpg; do mv -n "$f" "$event/photo/"; done
        rm -rf "$work/guests"
        iconv -f GB18030 -t UTF-8 "$event/peizhi.a" |
            sed "s/^三等奖人数=.*/三等奖人数=300\r/; s/^三等奖每次人数=.*/三等奖每次人数=$per_press\r/" |
            iconv -f UTF-8 -t GB18030 >"$event/peizhi.new"
        mv "$event/peizhi.new" "$event/peizhi.a"
    fi
    start_program "$event" 1
    # The fourth tier, typed over the chooser's text.
    xdotool mousemove 234 $((height - 58)) click 1
    sleep 0.3
    xdotool key ctrl+a type --delay 80 "纪念奖"
    sleep 0.8
    xdotool key Return # Start
    sleep 1.2
    shot "$name-12-batch-rolling"
    xdotool key Return # Stop: the batch, then fireworks for four seconds
    sleep 1.6
    shot "$name-13-batch-fireworks"
    sleep 3.4
    shot "$name-14-batch-winners"
    if [ "$guide" = 1 ]; then
        # The menu's second-last entry, "放弃当前中奖人": the list of the batch.
        xdotool mousemove 60 300 click 3
        sleep 0.8
        xdotool key Up Up Return
        sleep 1.2
        shot "$name-15-batch-abandon"
    fi
    kill "$program" "$wm" "$server" 2>/dev/null || true
    wait "$program" "$wm" "$server" 2>/dev/null || true
    unset DISPLAY
}

one_screen 1366 768 1 1366x768 1
batch_screen 1366 768 1366x768 10 1
batch_screen 1366 768 1366x768-100 100 0
batch_screen 1920 1080 1920x1080-100 100 0
one_screen 1920 1080 1 1920x1080 0
one_screen 1920 1080 1 1920x1080 0 1
one_screen 3840 2160 2 3840x2160-scale2 0
one_screen 3840 2160 1 3840x2160 0
one_screen 3840 1080 1 3840x1080 0
one_screen 5760 1080 1 5760x1080 0
one_screen 1080 1920 1 1080x1920 0
one_screen 1366 768 1 1366x768-laid-out-for-1920x1080 0 0 1920x1080
