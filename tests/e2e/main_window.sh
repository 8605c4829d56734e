#!/bin/sh
# Starts quellor on the X display of $DISPLAY, drives it with xdotool and
# checks what the window shows against quellor-pave's image.
#   main_window.sh QUELLOR QUELLOR_PAVE CLOSE_WINDOW
set -eu
quellor=$1
pave=$2
close_window=$3
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY (run under scripts/with-xvfb)"; exit 1; }

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Client-area positions of the window's parts.
IMAGE_X=8; IMAGE_Y=72; IMAGE_SIZE=360
UP_X=772; UP_Y=240          # centre of the raising button

cd "$work"
"$quellor" >"$work/out.log" 2>&1 &
pid=$!

win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --pid "$pid" --name '^Quellor$' 2>/dev/null | head -1) || true
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled Quellor appeared"

# The window's client size: 800 x 588 less the frame.
geometry=$(xdotool getwindowgeometry "$win")
echo "$geometry"
echo "$geometry" | grep -q "Geometry: 792x561" || fail "unexpected window size"

# The icon of the title bar: 32 x 32 pixels.
xprop -id "$win" _NET_WM_ICON | head -1 | grep -q "Icon (32 x 32)" || fail "no 32 x 32 window icon"

shot() { # shot NAME: the window's pixels as PNG
  sleep 0.5
  import-im6.q16 -window "$win" "$work/$1.png"
}
image_of() { # image_of SHOT OUT: the configuration-space image cut out of a shot
  convert-im6.q16 "$work/$1.png" -crop "${IMAGE_SIZE}x${IMAGE_SIZE}+${IMAGE_X}+${IMAGE_Y}" +repage "$work/$2.png"
}
same() { # same A B: pixel for pixel equal
  diff=$(compare-im6.q16 -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1) || true
  [ "$diff" = "0" ] || fail "$1 and $2 differ in $diff pixels"
}
# shot_image SHOT EXPECTED: shoots until the image shows EXPECTED (a busy
# machine may present the window late), at most about 10 seconds, then
# compares once more and fails with the difference.
shot_image() {
  for _ in $(seq 1 20); do
    shot "$1"
    image_of "$1" "$1_image"
    diff=$(compare-im6.q16 -metric AE "$work/$1_image.png" "$work/$2.png" null: 2>&1) || true
    [ "$diff" = "0" ] && return 0
  done
  same "$1_image" "$2"
}

# 1. The first paving is what quellor-pave writes at the default ceiling.
"$pave" --out "$work/expected.bmp"
convert-im6.q16 "$work/expected.bmp" "$work/expected.png"
shot_image start expected

# 2. The pointer over the image changes the labels (drawn above and below it).
label_strip() { convert-im6.q16 "$work/$1.png" -crop 300x30+8+40 +repage "$work/$2.png"; }
label_strip start labels_before
xdotool mousemove --window "$win" $((IMAGE_X + 270)) $((IMAGE_Y + 270))
shot moved
label_strip moved labels_after
diff=$(compare-im6.q16 -metric AE "$work/labels_before.png" "$work/labels_after.png" null: 2>&1) || true
[ "$diff" != "0" ] || fail "the beta label did not change when the pointer moved"

# 3. The arm follows: at image pixel (270, 270) (alpha 90, beta -90) the links
# are red; at (270, 180) (alpha 90, beta 0, tip above the ceiling) blue. The
# first link then stands straight up from the shoulder at the view's centre;
# (560, 216) lies on it, halfway up.
pixel() { convert-im6.q16 "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
link=$(pixel moved 560 216)
case "$link" in red|"srgb(255,0,0)") ;; *) fail "the links at (270, 270) are $link, not red" ;; esac
xdotool mousemove --window "$win" $((IMAGE_X + 270)) $((IMAGE_Y + 180))
shot upright
link=$(pixel upright 560 216)
case "$link" in blue|"srgb(0,0,255)") ;; *) fail "the links at (270, 180) are $link, not blue" ;; esac

# 4. Six clicks on the raising button repave at ceiling 3.500000000000001.
xdotool mousemove --window "$win" $UP_X $UP_Y
for _ in 1 2 3 4 5 6; do
  xdotool click 1
  sleep 0.2
done
"$pave" --ceiling 3.500000000000001 --out "$work/expected_raised.bmp"
convert-im6.q16 "$work/expected_raised.bmp" "$work/expected_raised.png"
shot_image raised expected_raised

# 5. Closing the window ends the program with status 0.
"$close_window" "$win"
status=0
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "the program did not end when its window was closed"; fi
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { cat "$work/out.log"; fail "exit status $status"; }
echo "PASS"
