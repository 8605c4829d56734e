#!/bin/sh
# Starts quellor-panel-demo on the X display of $DISPLAY and checks by
# screenshots that its panel shows the 3D word (lit letters in the middle)
# and the 2D lines (light pixels in the top band), on the dark background,
# and that a drag with the mouse turns the word.
#   panel_demo.sh QUELLOR_PANEL_DEMO
set -eu
demo=$1
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY (run under scripts/with-xvfb)"; exit 1; }

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null; rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../e2e/program_lib.sh"

# The panel in the window's client area, and its parts.
PANEL_X=8; PANEL_Y=8; PANEL_W=369; PANEL_H=337
TEXT_BAND="360x55+8+0"      # the three 2D lines, from the panel's top
WORD_BAND="369x120+0+110"   # the middle of the panel, where the word turns

"$demo" --help | grep -q "Usage: quellor-panel-demo" || fail "no usage from --help"
if env -u DISPLAY "$demo" >"$work/nodisplay.log" 2>&1; then fail "ran without a display"; fi
grep -q "needs an X display" "$work/nodisplay.log" || fail "no message without a display"

start --title 'Quellor panel demo' "$demo"

panel_shot() { # panel_shot NAME: the panel's pixels as PNG
  sleep 0.5
  import-im6.q16 -window "$win" -depth 8 "$work/full_$1.png"
  convert-im6.q16 "$work/full_$1.png" -crop "${PANEL_W}x${PANEL_H}+${PANEL_X}+${PANEL_Y}" +repage "$work/$1.png"
}
count() { # count SHOT CROP FX: pixels of the crop for which the expression holds
  convert-im6.q16 "$work/$1.png" -crop "$2" +repage -fx "$3" -format "%[fx:round(mean*w*h)]" info:
}
shot_pixel() { # shot_pixel SHOT X Y: r,g,b of one pixel (0..255)
  convert-im6.q16 "$work/$1.png" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}

# Dark background in a corner no text reaches, once the panel has painted.
BACKGROUND="20,23,36"
for _ in $(seq 1 40); do
  panel_shot start
  [ "$(shot_pixel start 360 330)" = "$BACKGROUND" ] && break
done
[ "$(shot_pixel start 360 330)" = "$BACKGROUND" ] || fail "background is $(shot_pixel start 360 330), not $BACKGROUND"
# The 2D lines: light, bluish-white pixels in the top band.
text=$(count start "$TEXT_BAND" "r>0.6 && b>0.75")
echo "2D text pixels: $text"
[ "$text" -gt 300 ] || fail "the 2D lines do not show ($text light pixels)"
# The 3D word: lit orange letters (red well above blue) across the middle.
word=$(count start "$WORD_BAND" "r>0.35 && r>b+0.2")
echo "3D word pixels: $word"
[ "$word" -gt 3000 ] || fail "the 3D word does not show ($word lit pixels)"
# Its letters are shaded: the front and the walls are lit differently.
shades=$(convert-im6.q16 "$work/start.png" -crop "$WORD_BAND" +repage -fx "r>0.35 && r>b+0.2 ? r : 0" -format "%k" info:)
[ "$shades" -gt 5 ] || fail "the word is flat ($shades colours)"

# A drag turns the word: the middle of the panel changes, the lines stay.
xdotool mousemove --window "$win" 190 180 mousedown 1
for x in 210 230 250 270; do xdotool mousemove --window "$win" "$x" 185; sleep 0.05; done
xdotool mouseup 1
panel_shot turned
moved=$(differs "$work/start.png" "$work/turned.png")
echo "pixels changed by the drag: $moved"
[ "$moved" -gt 1000 ] || fail "the drag did not turn the word ($moved pixels changed)"
top_moved=$(compare-im6.q16 -metric AE \
  "$(convert-im6.q16 "$work/start.png" -crop "$TEXT_BAND" +repage "$work/t1.png" && echo "$work/t1.png")" \
  "$(convert-im6.q16 "$work/turned.png" -crop "$TEXT_BAND" +repage "$work/t2.png" && echo "$work/t2.png")" null: 2>&1) || true
[ "$top_moved" -lt 200 ] || fail "the 2D lines moved with the drag ($top_moved pixels)"

stop
echo "PASS"
