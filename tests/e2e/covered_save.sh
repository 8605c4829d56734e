#!/bin/sh
# Ctrl+S in the main window saves the working space's picture as the panel
# draws it, while another program's window lies over the panel and again
# while the panel is partly off the screen: the saved BMP equals the panel
# as the screen showed it uncovered, pixel for pixel.
#   covered_save.sh QUELLOR COVER_WINDOW
set -eu
quellor=$1
cover_window=$2
. "$(dirname "$0")/program_lib.sh"
cover_pid=""
stop_cover() { [ -z "$cover_pid" ] || kill "$cover_pid" 2>/dev/null || true; }
begin_test stop_cover

# The working-space panel, and a point of the image (keys go to the window
# under the pointer; there they reach the form).
layout OpenGLPanel1 PANEL
# shellcheck disable=SC2046
set -- $(image_at -88 152)
POINTER_X=$1; POINTER_Y=$2

start "$quellor"

# save: Ctrl+S with the pointer over the image, then closes the message box.
save() {
  xdotool mousemove --window "$win" $POINTER_X $POINTER_Y
  sleep 0.5
  xdotool key ctrl+s
  box_shown
  dismiss
}

# The panel uncovered, with the arm at the pointer's configuration.
xdotool mousemove --window "$win" $POINTER_X $POINTER_Y
sleep 1
shot shot
crop shot panel PANEL

# 1. Another program's window over the panel's upper left part.
geometry "$win"
"$cover_window" $((X + PANEL_X + 20)) $((Y + PANEL_Y + 20)) 200 150 >"$work/cover.log" &
cover_pid=$!
for _ in $(seq 1 50); do grep -q ready "$work/cover.log" && break; sleep 0.1; done
grep -q ready "$work/cover.log" || fail "the covering window did not appear"
save
[ -f "$work/run/quellor-2.3-arm.bmp" ] || fail "Ctrl+S wrote: $(ls "$work/run")"
n=$(differs "$work/run/quellor-2.3-arm.bmp" "$work/panel.png")
[ "$n" = "0" ] || fail "under another window, the saved picture differs from the panel in $n pixels"
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
cover_pid=""

# 2. The panel partly off the screen's right edge.
screen_w=$(xdotool getdisplaygeometry | cut -d' ' -f1)
xdotool windowmove "$win" $((screen_w - PANEL_X - 100)) 1
save
[ -f "$work/run/quellor-2.3-arm-1.bmp" ] || fail "the second Ctrl+S wrote: $(ls "$work/run")"
n=$(differs "$work/run/quellor-2.3-arm-1.bmp" "$work/panel.png")
[ "$n" = "0" ] || fail "partly off the screen, the saved picture differs from the panel in $n pixels"
echo "PASS"
