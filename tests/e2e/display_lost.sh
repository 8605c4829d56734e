#!/bin/sh
# The X server goes away under a running quellor: the program must say so in
# one line on the standard error and end with status 1 soon after, without a
# crash or a sanitizer report. Each case runs on an X server of its own.
#   display_lost.sh QUELLOR
set -u
quellor=$1
work=$(mktemp -d)
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/program_lib.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wait_windows() { # wait_windows N: until N windows titled Quellor are mapped
  for _ in $(seq 1 150); do
    [ "$(xdotool search --onlyvisible --name '^Quellor$' 2>/dev/null | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# kill_server_under NAME DEPTH WINDOWS QUEUE_CLICKS [tcp]
kill_server_under() {
  name=$1
  start_server "$2" "${5:-}"
  (cd "$work" && exec "$quellor") 2>"$work/$name.err" >/dev/null &
  pid=$!
  if ! wait_windows "$3"; then
    fail "$name: the window did not appear"
    kill "$pid" 2>/dev/null; wait "$pid"; pid=""
    kill "$xvfb_pid"; wait "$xvfb_pid"; xvfb_pid=""
    return
  fi
  # Idle: the start-up paving and the scene are on screen.
  win=$(xdotool search --onlyvisible --name '^Quellor$' | head -1)
  [ "$2" = 24 ] && for _ in $(seq 1 20); do
    sleep 0.5
    colours=$(import-im6.q16 -window "$win" ppm:- 2>/dev/null | convert-im6.q16 ppm:- -format %k info: 2>/dev/null)
    [ "${colours:-0}" -ge 5 ] && break
  done
  sleep 0.5
  if [ "$4" = yes ]; then
    # The program is stopped while clicks on the raising button pile up,
    # so that they are still to be handled when the server has gone.
    kill -STOP "$pid"
    xdotool mousemove --window "$win" 772 240 click --repeat 40 --delay 1 1
  fi
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  [ "$4" = yes ] && kill -CONT "$pid"
  # Status 1 within two seconds.
  ended=no
  for _ in $(seq 1 20); do
    if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
    sleep 0.1
  done
  if [ $ended = no ]; then
    fail "$name: still running two seconds after the server went away"
    kill -KILL "$pid"
  fi
  wait "$pid"; status=$?
  pid=""
  [ $status -eq 1 ] || fail "$name: exited with status $status, not 1"
  lines=$(wc -l <"$work/$name.err")
  [ "$lines" -eq 1 ] || { fail "$name: $lines lines on the standard error, not one:"; head -20 "$work/$name.err"; }
  grep -q "the X display went away" "$work/$name.err" ||
    fail "$name: no word of the lost display: $(head -3 "$work/$name.err")"
}

# The main window, idle.
kill_server_under idle 24 1 no
# The main window with clicks queued.
kill_server_under clicks 24 1 yes
# A message box open: an 8-bit screen has no GL pixel format, which the
# program reports in a box over its main window.
kill_server_under message_box 8 2 no
# The same over a TCP connection to the server (DISPLAY=127.0.0.1:N): its end
# is seen as on the local socket.
kill_server_under idle_tcp 24 1 no tcp
kill_server_under clicks_tcp 24 1 yes tcp

[ $failures -eq 0 ] && echo PASS
exit $failures
