#!/bin/sh
# Playing the paving and zooming on the real window, driven by xdotool:
# Space, Right, +, -, End and M; the wheel, a drag with the middle button,
# Home; and a window started with --play. The views are checked against
# quellor-pave's images of the same domains, computed here.
#   play_zoom.sh QUELLOR QUELLOR_PAVE
set -eu
quellor=$1
pave=$2
. "$(dirname "$0")/program_lib.sh"
begin_test

layout Image1 IMAGE
status_band

# open_window ARGS...: starts the program; keys go to the window under the pointer
# (no window manager here).
open_window() {
  start "$quellor" "$@"
  over_form
}
# image NAME: the configuration-space image now on the screen, as NAME.png.
image() { shot "$1_window"; crop "$1_window" "$1" IMAGE; }
status_line() { shot "$1_window"; crop "$1_window" "$1" STATUS; }
white() { convert-im6.q16 "$work/$1.png" -fill black +opaque white -format '%[fx:mean*w*h]' info:; }

"$pave" --out "$work/home.bmp"
"$pave" --mode 0 --out "$work/home_depth.bmp"

# 1. Space plays the paving from a white image: a moment later part of it
# is still white and the status line tells of the play.
open_window
shows first "$work/home.bmp"
xdotool key space
sleep 1
image playing
[ "$(white playing)" -gt 1000 ] || fail "one second into the play the image is nearly done"
[ "$(differs "$work/playing.png" "$work/first.png")" != "0" ] || fail "Space did not start a play"
# 2. Space pauses: the image stays; Right adds a paint.
xdotool key space
sleep 0.5
image paused
sleep 0.7
image still_paused
[ "$(differs "$work/paused.png" "$work/still_paused.png")" = "0" ] || fail "the paused play went on"
for _ in 1 2 3 4 5 6 7 8; do xdotool key Right; done
sleep 0.5
image stepped
[ "$(differs "$work/paused.png" "$work/stepped.png")" != "0" ] || fail "Right showed nothing more"
# 3. + and - change the speed the status line gives.
status_line speed_before
xdotool key plus
sleep 0.5
status_line speed_faster
[ "$(differs "$work/speed_before.png" "$work/speed_faster.png")" != "0" ] || fail "+ changed nothing in the status line"
xdotool key minus
sleep 0.5
status_line speed_back
[ "$(differs "$work/speed_before.png" "$work/speed_back.png")" = "0" ] || fail "- did not undo +"
# 4. End: the finished play is the instant paving.
xdotool key End
shows ended "$work/home.bmp"
# 5. M plays again depth first; End gives the depth-first paving.
xdotool key m
sleep 0.5
image depth_playing
[ "$(white depth_playing)" -gt 1000 ] || fail "M did not start the play again"
xdotool key End
shows depth_ended "$work/home_depth.bmp"

# 6. Five wheel notches at image pixel (214, 163), by the boundary of the
# feasible set (the configuration (34, 17) degrees stays there): the view is quellor-pave's paving of the
# zoomed domain, computed here as the window does (the configuration at the
# pointer's pixel corner stays there, the width halves). M left the window
# depth first.
zoom() {  # zoom LO1 HI1 LO2 HI2 X Y -> the domain after one notch
  awk -v lo1="$1" -v hi1="$2" -v lo2="$3" -v hi2="$4" -v x="$5" -v y="$6" -v n="$IMAGE_W" 'BEGIN {
    a1 = lo1 + x * ((hi1 - lo1) / n); a2 = hi2 - y * ((hi2 - lo2) / n)
    w1 = (hi1 - lo1) / 2; w2 = (hi2 - lo2) / 2
    l1 = a1 - x * (w1 / n); h2 = a2 + y * (w2 / n)
    printf "%.17g %.17g %.17g %.17g\n", l1, l1 + w1, h2 - w2, h2 }'
}
view="-3.141592653589793 3.141592653589793 -3.141592653589793 3.141592653589793"
notch() {
  xdotool mousemove --window "$win" $((IMAGE_X + $1)) $((IMAGE_Y + $2)) click 4
  sleep 0.3
  # shellcheck disable=SC2086
  view=$(zoom $view "$1" "$2")
}
notch 214 163; notch 214 163; notch 214 163; notch 214 163; notch 214 163
set -- $view
"$pave" --mode 0 --domain "$1,$2,$3,$4" --out "$work/zoomed.bmp"
shows zoomed "$work/zoomed.bmp"
# 7. A drag with the middle button: what was at (100, 100) is at (130, 90).
xdotool mousemove --window "$win" $((IMAGE_X + 100)) $((IMAGE_Y + 100)) mousedown 2
xdotool mousemove --window "$win" $((IMAGE_X + 115)) $((IMAGE_Y + 95))
xdotool mousemove --window "$win" $((IMAGE_X + 130)) $((IMAGE_Y + 90)) mouseup 2
view=$(awk -v lo1="$1" -v hi1="$2" -v lo2="$3" -v hi2="$4" -v n="$IMAGE_W" 'BEGIN {
  w1 = hi1 - lo1; w2 = hi2 - lo2
  l1 = lo1 - 30 * (w1 / n); h2 = hi2 + (-10) * (w2 / n)
  printf "%.17g %.17g %.17g %.17g\n", l1, l1 + w1, h2 - w2, h2 }')
set -- $view
"$pave" --mode 0 --domain "$1,$2,$3,$4" --out "$work/dragged.bmp"
shows dragged "$work/dragged.bmp"
[ "$(differs "$work/zoomed.png" "$work/dragged.png")" != "0" ] || fail "the drag changed nothing"
# 8. Home: the whole plane again.
over_form
xdotool key Home
shows home_again "$work/home_depth.bmp"
xdotool key Escape
ends_with 0

# 9. --play starts playing at once; End finishes it.
open_window --play
sleep 0.5
image at_start
[ "$(white at_start)" -gt 1000 ] || fail "--play did not start a play"
xdotool key End
shows played "$work/home.bmp"
xdotool key ctrl+q
ends_with 0
echo "PASS"
