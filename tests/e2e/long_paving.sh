#!/bin/sh
# A paving of several seconds (--precision 2e-5) does not hold up the window:
# it is mapped at once and closes on Escape within half a second, exit status
# 0, while the paving still runs; the status line shows its progress.
# Timing on a loaded machine: each round starts the program afresh, and one
# round of three within the bounds passes.
#   long_paving.sh QUELLOR
set -eu
quellor=$1
. "$(dirname "$0")/program_lib.sh"
begin_test

MAPPED_WITHIN_MS=1000   # the paving alone takes seconds
CLOSED_WITHIN_MS=500
status_band

round() {
  start "$quellor" --precision 2e-5
  # The status line tells of the paving: it is not a plain band (once the
  # window has painted, which a loaded machine may delay).
  colours=1
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.3
    import-im6.q16 -window "$win" -crop "${STATUS_W}x${STATUS_H}+${STATUS_X}+${STATUS_Y}" +repage "$work/status.png"
    colours=$(convert-im6.q16 "$work/status.png" -unique-colors txt:- | grep -c '^[0-9]') || true
    [ "$colours" -gt 1 ] && break
  done
  t1=$(ms)
  xdotool key --window "$win" Escape
  while kill -0 "$pid" 2>/dev/null && [ $(($(ms) - t1)) -lt 20000 ]; do sleep 0.01; done
  closed=$(($(ms) - t1))
  status=0
  wait "$pid" || status=$?
  pid=""
  echo "mapped after $mapped ms, closed $closed ms after Escape, status line of $colours colours, exit $status"
  [ "$status" = 0 ] || fail "exit status $status"
  [ "$colours" -gt 1 ] || fail "the status line shows nothing while paving"
  [ "$mapped" -le $MAPPED_WITHIN_MS ] && [ "$closed" -le $CLOSED_WITHIN_MS ]
}

for _ in 1 2 3; do
  round && exit 0
done
fail "the window was not there within $MAPPED_WITHIN_MS ms or did not close within $CLOSED_WITHIN_MS ms"
