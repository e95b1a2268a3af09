#!/usr/bin/env bash
# Prepares a demo event folder: the program, about 60 participant photos, three prize tiers
# with prize pictures, a festive background and a settings file laid out for a screen.
# Usage: make-demo-event.sh BUILD_DIR EVENT_DIR [WxH]
# The screen size defaults to that of the X display when there is one, else 1366x768.
set -euo pipefail
build=$1
event=$2
screen=${3:-}
if [ -z "$screen" ] && [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null; then
    screen=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ && !s { s = $2 } END { print s }' || true)
fi
screen=${screen:-1366x768}
mkdir -p "$event"
cp "$build/prizedraw" "$event/prizedraw"
# An empty photo folder (as in a freshly unpacked package) is filled too.
if [ -z "$(ls -A "$event/photo" 2>/dev/null)" ]; then
    "$build/tools/photogen/photogen" --demo "$event" --screen "$screen"
fi
