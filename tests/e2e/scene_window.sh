#!/bin/sh
# A scene in the real window of the X display $DISPLAY, driven by xdotool:
# its name in the title; the arm blue over an obstacle's image in the
# configuration space; the pillar dragged in the working space, the
# configuration space following it to what quellor-pave paves for the scene
# that Ctrl+S then writes; a disc added and removed with the right button;
# a wrong scene file refused.
#   scene_window.sh QUELLOR QUELLOR_PAVE EXAMPLES_DIR
set -eu
quellor=$1
pave=$2
examples=$3
. "$(dirname "$0")/program_lib.sh"
begin_test

layout OpenGLPanel1 PANEL
# The working-space view shows the arm's plane through a perspective of 45
# degrees at a distance of 10: half its height is 10 tan 22.5 degrees.
HALF_H=4.142135623730951

# panel_x X, panel_y Y: the window pixel where the arm's plane point lies.
panel_x() { awk -v x="$1" -v h=$HALF_H -v w=$PANEL_W -v ph=$PANEL_H -v l=$PANEL_X \
  'BEGIN { printf "%d", l + (x / (h * w / ph) + 1) / 2 * w }'; }
panel_y() { awk -v y="$1" -v h=$HALF_H -v ph=$PANEL_H -v t=$PANEL_Y \
  'BEGIN { printf "%d", t + (1 - y / h) / 2 * ph }'; }

# save: Ctrl+S over the form; the newest scene file and paving are
# $work/run/$scene and $work/run/$paving.
save() {
  over_form
  xdotool key ctrl+s
  box_shown
  dismiss
  scene=$(cd "$work/run" && ls -t *-scene*.toml | head -1)
  paving=$(cd "$work/run" && ls -t *-paving*.png | head -1)
}
# follows: the saved paving is what quellor-pave paves for the saved scene.
follows() {
  "$pave" --scene "$work/run/$scene" --out "$work/expected.png" || fail "quellor-pave refused $scene"
  [ "$(differs "$work/run/$paving" "$work/expected.png")" = "0" ] ||
    fail "$1: the window's configuration space is not the paving of $scene"
}

# 1. A wrong scene: one line naming the file, its line and column; exit 2;
# no window.
printf '[arm]\nlinks = [2, 0]\n' >"$work/bad.toml"
status=0
"$quellor" --scene "$work/bad.toml" >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" -eq 2 ] || fail "a wrong scene: exit status $status, not 2"
[ "$(cat "$work/bad.err")" = "quellor: $work/bad.toml:2:9: links: both lengths must be positive" ] ||
  fail "a wrong scene says: $(cat "$work/bad.err")"

# 2. The pillar scene: its name in the title.
mkdir -p "$work/run"
cp "$examples/pillar.toml" "$work/run/"
start --title 'Quellor - Pillar' "$quellor" --scene pillar.toml
sleep 1

# 3. The arm over the pillar's image: the first link at 20 degrees, the
# second straight on, passes through the pillar. The configuration space is
# blue there, and so is the arm; at 90 and -90 degrees it clears the pillar
# and is red.
# shellcheck disable=SC2046
xdotool mousemove --window "$win" $(image_at 20 0)
sleep 0.5
# shellcheck disable=SC2046
[ "$(pixel $(image_at 20 0))" = "0,0,255" ] || fail "the configuration (20, 0) is not blue"
# A point of the first link, 1 from the shoulder at 20 degrees.
link_x=$(panel_x 0.9396926); link_y=$(panel_y 0.3420201)
[ "$(pixel "$link_x" "$link_y")" = "0,0,255" ] || fail "the arm over the pillar is $(pixel "$link_x" "$link_y"), not blue"
# shellcheck disable=SC2046
xdotool mousemove --window "$win" $(image_at 90 -90)
sleep 0.5
link_x=$(panel_x 0); link_y=$(panel_y 1)
[ "$(pixel "$link_x" "$link_y")" = "255,0,0" ] || fail "the arm clear of the pillar is $(pixel "$link_x" "$link_y"), not red"

# 4. Ctrl+S writes the scene beside the two pictures; the paving is the
# scene's.
save
first_paving=$paving
cmp -s "$work/run/$scene" "$work/run/pillar.toml" && fail "the saved scene is the file as written, not as TOML"
follows "at start"

# 5. Drag the pillar (its centre is at 1.3, 0.55) left and up by 40 and 20
# pixels: the configuration space follows.
from_x=$(panel_x 1.3); from_y=$(panel_y 0.55)
xdotool mousemove --window "$win" "$from_x" "$from_y" mousedown 1
for i in $(seq 1 20); do
  xdotool mousemove --window "$win" $((from_x - 2 * i)) $((from_y - i))
done
xdotool mouseup 1
sleep 0.5
save
grep -q 'min = \[1.1, -0.2\]' "$work/run/$scene" && fail "the pillar did not move: $(cat "$work/run/$scene")"
[ "$(differs "$work/run/$paving" "$work/run/$first_paving")" = "0" ] && fail "the paving did not change"
follows "after the drag"

# 6. The right button on empty ground adds a disc of radius 0.3; on it,
# removes it.
xdotool mousemove --window "$win" "$(panel_x -2)" "$(panel_y 1.5)" click 3
sleep 0.5
save
[ "$(grep -c '^\[\[obstacle\]\]' "$work/run/$scene")" -eq 2 ] || fail "no disc was added: $(cat "$work/run/$scene")"
grep -q 'radius = 0.3$' "$work/run/$scene" || fail "the added disc's radius: $(cat "$work/run/$scene")"
follows "with a disc"
xdotool mousemove --window "$win" "$(panel_x -2)" "$(panel_y 1.5)" click 3
sleep 0.5
save
[ "$(grep -c '^\[\[obstacle\]\]' "$work/run/$scene")" -eq 1 ] || fail "the disc was not removed: $(cat "$work/run/$scene")"
follows "without the disc"

stop
echo "PASS"
