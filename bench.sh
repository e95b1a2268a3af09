#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them, one line per measure:
# "bench <name> <value> <unit>".
#
#   ./bench.sh                 photo sets generated here: 12-megapixel photos with and without
#                              embedded preview, 10,000 names over 100 hard-linked files each
#   ./bench.sh --photos DIR    the *.jpg photos of DIR instead
#   ./bench.sh --smoke         tiny sets, to see that everything runs
# Other options go to bench_draw (see bench_draw --help), e.g. --keep DIR keeps the generated
# photos between runs.
set -euo pipefail
cd "$(dirname "$0")"

build=${PRIZEDRAW_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRIZEDRAW_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_roll bench_draw bench_fireworks bench_settings bench_stop bench_batch bench_roster bench_winners bench_audit \
  screen_sampler prizedraw photogen >/dev/null

export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy
roll_args=()
draw_args=()
stop_args=()
batch_args=()
roster_args=()
winners_args=()
audit_args=()
while (($#)); do
  case "$1" in
    --photos) roll_args+=(--photos "$2"); draw_args+=(--photos "$2"); shift 2 ;;
    --smoke)
      roll_args+=(--count 1 --rounds 1)
      draw_args+=(--count 12 --distinct 3 --size 800x600 --roll-seconds 1 --ticks 300)
      stop_args+=(--smoke --rounds 2)
      batch_args+=(--people 300 --rounds 2 --ticks 30)
      batch_people=300
      roster_args+=(--rows 300 --cards 5)
      winners_args+=(--count 40 --size 800x600)
      audit_args+=(--people 400)
      shift ;;
    *) draw_args+=("$1"); shift ;;
  esac
done

"$build/bench/bench_roll" "${roll_args[@]}"
"$build/bench/bench_draw" "${draw_args[@]}"
"$build/bench/bench_settings"
"$build/bench/bench_stop" "${stop_args[@]}"
"$build/bench/bench_batch" "${batch_args[@]}"
"$build/bench/bench_roster" "${roster_args[@]}"
"$build/bench/bench_winners" "${winners_args[@]}"
"$build/bench/bench_audit" "${audit_args[@]}"
"$build/bench/bench_fireworks" | grep '^bench '

# The fireworks on a real 1920 x 1080 X screen (Xvfb with openbox), without and then with a
# compositing manager (and with one on a 3840 x 2160 screen at the end): frames painted a
# second inside the program, different pictures a second seen by another X client, and the
# gaps of a 30 ms timer meanwhile.
if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null; then
  # An X screen of the given size with openbox on the first free display from FIRST; sets n.
  servers=()
  trap 'kill "${servers[@]}" 2>/dev/null || true' EXIT
  start_screen() {
    for n in $(seq "$2" 199); do
      [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
    servers+=($!)
    for _ in $(seq 50); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=":$n" openbox >/dev/null 2>&1 &
    sleep 1
  }
  start_screen 1920x1080 140
  DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$build/bench/bench_fireworks" --screen | grep '^bench '

  # The roll at a first start over photos as a phone writes them (12 megapixels, 4 to 5 MB
  # with sensor noise, Exif without an embedded preview; no previews kept yet): the program
  # started on a demo event whose photo folder holds COUNT names over 100 such photos, the
  # first tier chosen and Start pressed; from 3 s after start-up, another X client counts how
  # often the photo frame changes for 10 s: the mean and the worst one-second window.
  roll_work=$(mktemp -d)
  "$build/tools/photogen/photogen" --out "$roll_work/plain" --count "${roll_distinct:-100}" \
    --phone >/dev/null
  for count in ${roll_counts:-1000 10000}; do
    event="$roll_work/event$count"
    tools/make-demo-event.sh "$build" "$event" 1920x1080 >/dev/null
    rm -rf "$event/photo" && mkdir "$event/photo"
    files=("$roll_work"/plain/*.jpg)
    for ((i = 0; i < count; i++)); do
      ln "${files[i % ${#files[@]}]}" "$event/photo/参与者$i.jpg"
    done
    (cd "$event" && DISPLAY=":$n" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
      XDG_CACHE_HOME="$roll_work/cache$count" exec ./prizedraw >/dev/null 2>&1) &
    program=$!
    started=$(date +%s.%N)
    window=""
    for _ in $(seq 100); do
      window=$(DISPLAY=":$n" xdotool search --onlyvisible --name "现场抽奖" 2>/dev/null | head -n 1 || true)
      [ -n "$window" ] && break
      sleep 0.1
    done
    DISPLAY=":$n" xdotool windowactivate --sync "$window" mousemove 234 1022 click 1 sleep 0.3 \
      key Down sleep 0.3 key Return 2>/dev/null || true
    sleep "$(awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { d = s + 3 - n; print (d > 0 ? d : 0) }')"
    sampled=$(DISPLAY=":$n" "$build/bench/screen_sampler" 10 400 600 40)
    echo "bench first_start_roll_changes_$count $(echo "$sampled" | awk '{ print $2 }') per_s"
    echo "bench first_start_roll_worst_second_$count $(echo "$sampled" | awk '{ print $4 }') changes"
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  done
  rm -rf "$roll_work"

  # A batch roll of 100 tiles on the screen: the demo event at 1920 x 1080 with its first tier
  # set to 300 winners, 100 a press, over 2,000 names (100 photos of 640 x 800 without embedded
  # previews, linked); once every preview is prepared, the tier is chosen and Start pressed, and
  # another X client counts how often the grid's band changes for 10 s.
  batch_work=$(mktemp -d)
  "$build/tools/photogen/photogen" --out "$batch_work/plain" --count 100 --size 640x800 \
    --no-preview >/dev/null
  event="$batch_work/event"
  tools/make-demo-event.sh "$build" "$event" 1920x1080 >/dev/null
  rm -rf "$event/photo" && mkdir "$event/photo"
  files=("$batch_work"/plain/*.jpg)
  batch_people=${batch_people:-2000}
  for ((i = 0; i < batch_people; i++)); do
    ln "${files[i % ${#files[@]}]}" "$event/photo/参与者$i.jpg"
  done
  iconv -f GB18030 -t UTF-8 "$event/peizhi.a" | sed 's/^特等奖人数=.*/特等奖人数=300\r/' |
    sed 's/^\[zbt\]\r$/[zbt]\r\n特等奖每次人数=100\r/' | iconv -f UTF-8 -t GB18030 >"$event/peizhi.new"
  mv "$event/peizhi.new" "$event/peizhi.a"
  (cd "$event" && DISPLAY=":$n" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
    XDG_CACHE_HOME="$batch_work/cache" exec ./prizedraw >/dev/null 2>&1) &
  program=$!
  for _ in $(seq 600); do
    [ "$(find "$batch_work/cache" -name '*.jpg' 2>/dev/null | wc -l)" -ge "$batch_people" ] && break
    sleep 0.5
  done
  window=$(DISPLAY=":$n" xdotool search --onlyvisible --name "现场抽奖" 2>/dev/null | head -n 1 || true)
  DISPLAY=":$n" xdotool windowactivate --sync "$window" mousemove 234 1022 click 1 sleep 0.3 \
    key Down sleep 0.3 key Return 2>/dev/null || true
  sleep 2
  sampled=$(DISPLAY=":$n" "$build/bench/screen_sampler" 10 300 500 40)
  echo "bench batch_roll_screen_changes_100_tiles $(echo "$sampled" | awk '{ print $2 }') per_s"
  echo "bench batch_roll_screen_worst_second_100_tiles $(echo "$sampled" | awk '{ print $4 }') changes"
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  rm -rf "$batch_work"

  if command -v xcompmgr >/dev/null; then
    DISPLAY=":$n" xcompmgr >/dev/null 2>&1 &
    sleep 1
    DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$build/bench/bench_fireworks" --screen | grep '^bench ' |
      sed 's/fireworks_screen_/fireworks_screen_compositor_/'

    # The same with a compositor on a 3840 x 2160 screen (bench_fireworks --screen takes the
    # screen's size), in an X server of its own beside the first.
    start_screen 3840x2160 $((n + 1))
    DISPLAY=":$n" xcompmgr >/dev/null 2>&1 &
    sleep 1
    DISPLAY=":$n" QT_QPA_PLATFORM=xcb "$build/bench/bench_fireworks" --screen |
      grep '^bench fireworks_screen_' |
      sed 's/fireworks_screen_/fireworks_screen_compositor_3840x2160_/'
  fi
fi
