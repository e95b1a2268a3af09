#!/usr/bin/env bash
# Screenshots of the roster import for the operator guide, taken on the X display in $DISPLAY
# (a 1366 × 768 screen with a window manager, as tools/screenshots.sh makes them): the
# context menu with "导入名单…", and a name card winning. The demo event's photos are
# replaced by a roster of twenty people, so every winner is a name card.
# Usage: DISPLAY=:N tools/roster-screenshots.sh BUILD_DIR [OUT_DIR]
# Needs: xdotool imagemagick (tools/packages.sh, TEST_PACKAGES).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/xdrive.sh"
begin_shots "$@"

event="$work/event"
"$root/tools/make-demo-event.sh" "$build" "$event" 1366x768 >/dev/null
rm -f "$event"/photo/*.jpg
roster="$work/roster.csv"
{
    echo "姓名,部门"
    for p in 王建国,销售部 李秀英,研发中心 张伟,市场部 刘洋,财务部 陈静,人力资源部 杨帆,研发中心 \
             赵敏,客户服务部 黄磊,销售部 周婷,行政部 吴昊,研发中心 徐丽,市场部 孙涛,销售部 \
             马超,生产部 朱琳,质量部 胡军,研发中心 郭芳,财务部 何勇,生产部 高洁,法务部 \
             林峰,销售部 欧阳娜娜,品牌部; do
        echo "$p"
    done
} >"$roster"

(cd "$event" && QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache" \
    exec ./prizedraw) &
program=$!
window=$(wait_window "现场抽奖")
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1.5

# The menu, then its fifth entry "导入名单…" and the roster's path typed into the dialog.
xdotool mousemove 60 300 click 3
sleep 0.8
shot 1366x768-06-menu
xdotool key Down Down Down Down Down Return
for _ in $(seq 50); do
    active=$(xdotool getactivewindow 2>/dev/null || true)
    [ -n "$active" ] && [ "$active" != "$window" ] && break
    sleep 0.2
done
sleep 0.8
xdotool type --delay 20 "$roster"
box=""
for _ in 1 2 3; do
    xdotool key Return
    sleep 1
    box=$(xdotool search --onlyvisible --name "导入名单" 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
done
[ -n "$box" ] || { echo "roster-screenshots: the import said nothing" >&2; exit 1; }
sleep 0.5
xdotool key Return # OK in "将生成 N 张名片…确定生成吗？"
sleep 1.5
xdotool key Return # the summary
sleep 0.5
xdotool windowactivate --sync "$window" 2>/dev/null || true

# The first tier, a draw, and the winner once the fireworks are over.
xdotool mousemove 234 710 click 1
sleep 0.3
xdotool key Down
sleep 0.8
xdotool mousemove 683 20
xdotool key Return
sleep 1.5
xdotool key Return
sleep 5.5
shot 1366x768-11-name-card-winner
