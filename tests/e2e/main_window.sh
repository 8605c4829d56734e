#!/bin/sh
# Starts quellor on the X display of $DISPLAY, drives it with xdotool and
# checks what the window shows against quellor-pave's image.
#   main_window.sh QUELLOR QUELLOR_PAVE CLOSE_WINDOW
set -eu
quellor=$1
pave=$2
close_window=$3
. "$(dirname "$0")/program_lib.sh"
begin_test

layout Image1 IMAGE
layout SpeedButton2 UP        # the raising button
layout Label3 BETA_LABEL      # drawn above the image
client_size

start "$quellor"

# The window's client size: the form's less the frame.
geometry=$(xdotool getwindowgeometry "$win")
echo "$geometry"
echo "$geometry" | grep -q "Geometry: ${CLIENT_W}x$CLIENT_H" || fail "unexpected window size"

# The icon of the title bar: 32 x 32 pixels.
xprop -id "$win" _NET_WM_ICON | head -1 | grep -q "Icon (32 x 32)" || fail "no 32 x 32 window icon"

# 1. The first paving is what quellor-pave writes at the default ceiling.
"$pave" --out "$work/expected.bmp"
shows start "$work/expected.bmp"

# 2. The pointer over the image changes the labels (drawn above and below it).
# The beta label's band, from the image's left edge.
# shellcheck disable=SC2034
LABELS_X=$IMAGE_X; LABELS_Y=$BETA_LABEL_Y; LABELS_W=$IMAGE_W; LABELS_H=$BETA_LABEL_H
crop start_window labels_before LABELS
# shellcheck disable=SC2046
xdotool mousemove --window "$win" $(image_at 90 -90)
sleep 0.5
shot moved
crop moved labels_after LABELS
[ "$(differs "$work/labels_before.png" "$work/labels_after.png")" != "0" ] || fail "the beta label did not change when the pointer moved"

# 3. The arm follows: at alpha 90, beta -90 the links are red; at alpha 90,
# beta 0 (tip above the ceiling) blue. The first link then stands straight
# up from the shoulder at the view's centre; (560, 216) lies on it, halfway
# up.
link=$(pixel 560 216)
[ "$link" = "255,0,0" ] || fail "the links at (90, -90) are $link, not red"
# shellcheck disable=SC2046
xdotool mousemove --window "$win" $(image_at 90 0)
sleep 0.5
link=$(pixel 560 216)
[ "$link" = "0,0,255" ] || fail "the links at (90, 0) are $link, not blue"

# 4. Six clicks on the raising button repave at ceiling 3.500000000000001.
xdotool mousemove --window "$win" $((UP_X + UP_W / 2)) $((UP_Y + UP_H / 2))
for _ in 1 2 3 4 5 6; do
  xdotool click 1
  sleep 0.2
done
"$pave" --ceiling 3.500000000000001 --out "$work/expected_raised.bmp"
shows raised "$work/expected_raised.bmp"

# 5. Closing the window ends the program with status 0.
"$close_window" "$win"
ends_with 0
echo "PASS"
