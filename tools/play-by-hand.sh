#!/usr/bin/env bash
# Plays Velmora by hand in a real window on a virtual display (Xvfb), driving the mouse with
# xdotool and taking screenshots with F12 into OUT/data. The duels after the first are left to
# the bot (--autoplay) in the same real window; the menus and the first duel are mouse-driven.
#   tools/play-by-hand.sh [OUT]   (default build/by-hand)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-build/by-hand}
command -v xdotool >/dev/null || { echo "play-by-hand: needs xdotool (apt-get install xdotool)"; exit 1; }
if [ -z "${INSIDE_XVFB:-}" ]; then
  exec env INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$OUT"
fi
rm -rf "$OUT" && mkdir -p "$OUT"
shot() { xdotool key F12; sleep 0.6; }
# Window positions as fractions of the window (the game scales to any window size).
at() { xdotool mousemove --window "$WID" "$(awk "BEGIN{print int($1*$W)}")" "$(awk "BEGIN{print int($2*$H)}")"; }
click() { at "$1" "$2"; xdotool click 1; sleep "${3:-1}"; }
flick() {  # x1 y1 x2 y2: a mouse flick over about 80 ms
  at "$1" "$2"; xdotool mousedown 1
  for i in 1 2 3 4 5; do at "$(awk "BEGIN{print $1+($3-$1)*$i/5}")" "$(awk "BEGIN{print $2+($4-$2)*$i/5}")"; sleep 0.016; done
  xdotool mouseup 1; sleep 0.5
}
run() {
  ./build/velmora --data-dir "$OUT/data" --trace "$OUT/$1.jsonl" "${@:2}" >"$OUT/$1.log" 2>&1 &
  PID=$!
  sleep 3
  WID=$(xdotool search --sync --name Velmora | head -1)
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  W=$WIDTH H=$HEIGHT
}
stop() { kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; }

# 1. Menus: logo, title, how to play, sub-menu, languages, contact mail, social page, store.
run menus
sleep 4; shot                          # title
click 0.70 0.81; shot; click 0.5 0.5   # how to play, then away
click 0.60 0.905; shot                 # sub-menu
stop
for lang in ja en zh-Hant zh-Hans ko fr; do
  run "title-$lang" --lang "$lang"; sleep 6; shot; stop
done
run store; sleep 5; click 0.30 0.81 4; shot; xdotool key Escape; sleep 1; shot; stop
# 2. The first duel by mouse: start, tap through the story, slap across the rival's cheek.
run duel --lang en
sleep 5; click 0.5 0.72 3
for i in $(seq 1 40); do click 0.5 0.35 0.4; done
shot                                   # the loading scene's offer
click 0.70 0.73 4                      # "To the duel!"
shot
for i in $(seq 1 30); do flick 0.80 0.40 0.20 0.40; flick 0.30 0.62 0.85 0.62; done
shot
xdotool windowminimize "$WID" 2>/dev/null || true; sleep 1; xdotool windowactivate "$WID" 2>/dev/null || true
stop
# 3. The rest of the journey in the window, played by the bot (one duel given away).
run journey --lang en --autoplay --autoplay-lose 2
for i in $(seq 1 42); do sleep 12; shot; done
stop
echo "play-by-hand: screenshots in $OUT/data, traces and logs in $OUT"
