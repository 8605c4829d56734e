#!/bin/sh
# Scenes whose boxes are costly (a convex polygon of 10,000 corners across
# the arm's reach, 1,000 discs) with a fine paving: the window is mapped at
# once; Up is shown (the ceiling's label changes) and Up, Space and Escape
# pressed one after the other while the paving runs are all answered (the
# program has ended, exit status 0), each within 100 ms more than on the
# built-in scene. Timing on a
# loaded machine: each round starts the program afresh, and one round of
# three within the bounds passes.
#   costly_scenes.sh QUELLOR KEY_ANSWER
set -eu
quellor=$1
key_answer=$2
. "$(dirname "$0")/program_lib.sh"
begin_test

MAPPED_WITHIN_MS=${COSTLY_MAPPED_MS:-1000}
# The ceiling's label, right of the image: its text is not wider than this.
layout Label1 CEILING
CEILING_W=120
# Beyond the same keys on the built-in scene; a sanitizer build, whose every
# box costs ten times more, names a larger bound (COSTLY_ANSWER_MS).
ANSWERED_WITHIN_MS=${COSTLY_ANSWER_MS:-100}

# A polygon of 10,000 corners round (1.0, 1.2), radius 0.6.
awk 'BEGIN {
  print "[[obstacle]]"; print "type = \"polygon\""; printf "points = ["
  for (k = 0; k < 10000; k++) {
    t = 2 * 3.141592653589793 * k / 10000
    printf "%s[%.17g, %.17g]", (k ? ", " : ""), 1.0 + 0.6 * cos(t), 1.2 + 0.6 * sin(t)
  }
  print "]"
}' >"$work/polygon.toml"
# 1,000 discs of radius 0.05 on a grid over the arm's reach.
awk 'BEGIN {
  for (i = 0; i < 40; i++) for (j = 0; j < 25; j++) {
    print "[[obstacle]]"; print "type = \"disc\""
    printf "centre = [%.3f, %.3f]\nradius = 0.05\n", -3.5 + i * 0.18, -3.5 + j * 0.28
  }
}' >"$work/discs.toml"

# open_window ARGS...: starts the program with the given arguments, waits
# for its window (sets $mapped, ms from the start, and $win) and its first
# paint.
open_window() {
  start --title 'Quellor.*' "$quellor" "$@"
  sleep 0.5
}

# Sends Up and waits until the ceiling's label beside the image shows the
# raised ceiling; sets $raised, the ms from the key to the new label (30000
# when it never came).
raise_ceiling() {
  raised=$("$key_answer" "$win" Up "$CEILING_X" "$CEILING_Y" "$CEILING_W" "$CEILING_H" 30000) || raised=30000
}

# Sends Up and Space, then Escape, then waits for the program's end; sets
# $answered, the ms from the first key to the end.
keys_then_end() {
  raise_ceiling
  t1=$(ms)
  xdotool key --window "$win" Up space 2>/dev/null
  xdotool key --window "$win" Escape 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && [ $(($(ms) - t1)) -lt 30000 ]; do sleep 0.005; done
  answered=$(($(ms) - t1))
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "exit status $status"
}

round() {
  open_window
  keys_then_end
  alone=$answered
  alone_raised=$raised
  [ "$raised" -lt 30000 ] || fail "Up never changed the ceiling's label on the built-in scene"
  ok=0
  for scene in polygon discs; do
    open_window --scene "$work/$scene.toml" --precision 0.002
    keys_then_end
    echo "$scene: mapped after $mapped ms; Up shown in $raised ms ($alone_raised ms on the built-in scene);" \
      "Up, Space, Escape answered in $answered ms ($alone ms on the built-in scene)"
    [ "$mapped" -le $MAPPED_WITHIN_MS ] && [ "$answered" -le $((alone + ANSWERED_WITHIN_MS)) ] &&
      [ "$raised" -le $((alone_raised + ANSWERED_WITHIN_MS)) ] || ok=1
  done
  return $ok
}

for _ in 1 2 3; do
  round && exit 0
done
fail "a costly scene held up the window"
