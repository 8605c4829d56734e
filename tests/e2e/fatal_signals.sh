#!/bin/sh
# SIGSEGV, SIGBUS or SIGABRT sent with kill to a running quellor whose X
# server is still there ends it by that signal, as it would any program: the
# way out for a lost display, which watches those signals, takes only the
# ones that come inside the GL driver after the server has gone. Idle, while
# the arm's view repaints under a moving pointer, and while a long paving
# runs on its own thread; over the local socket and over TCP. Each
# transport has an X server of its own.
#   fatal_signals.sh QUELLOR
set -u
quellor=$1
work=$(mktemp -d)
xvfb_pid=""
pid=""
mover=""
cleanup() {
  [ -n "$mover" ] && kill "$mover" 2>/dev/null
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/program_lib.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A sanitizer build's own handlers would report a SIGSEGV or SIGBUS and exit
# with status 1: the signals are left to the program here. A program ended
# by a signal runs no leak check.
ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}handle_segv=0:handle_sigbus=0:handle_abort=0"
export ASAN_OPTIONS

# Client-area position of the configuration-space image.
layout Image1 IMAGE

# send NAME SIGNAL STATE: starts the program, brings it to STATE (idle,
# repainting or paving), sends it SIGNAL and checks that it died by it.
send() {
  name=$1; sig=$2; state=$3
  options=""
  [ "$state" = paving ] && options="--precision 0.0002"
  # shellcheck disable=SC2086
  (cd "$work" && exec "$quellor" $options) 2>"$work/err" >/dev/null &
  pid=$!
  win=""
  for _ in $(seq 1 150); do
    win=$(xdotool search --onlyvisible --name '^Quellor$' 2>/dev/null | head -1) || true
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then
    fail "$name: the window did not appear"
    kill -KILL "$pid"; wait "$pid"; pid=""
    return
  fi
  sleep 0.5
  if [ "$state" = repainting ]; then
    # Each move over the image sets the arm's configuration and repaints
    # the working-space view through OpenGL.
    (while :; do
      xdotool mousemove --window "$win" $((IMAGE_X + 100)) $((IMAGE_Y + 120)) \
        mousemove --window "$win" $((IMAGE_X + 300)) $((IMAGE_Y + 250)) 2>/dev/null || exit 0
    done) &
    mover=$!
    sleep 1
  fi
  kill -"$sig" "$pid"
  ended=no
  for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
    sleep 0.1
  done
  if [ -n "$mover" ]; then
    kill "$mover" 2>/dev/null; wait "$mover" 2>/dev/null; mover=""
  fi
  if [ $ended = no ]; then
    fail "$name: still running five seconds after SIG$sig"
    kill -KILL "$pid"
  fi
  wait "$pid"; status=$?
  pid=""
  # The shell gives a death by signal N as status 128 + N (Linux's numbers).
  case $sig in SEGV) number=11 ;; ABRT) number=6 ;; BUS) number=7 ;; esac
  want=$((128 + number))
  [ "$status" -eq "$want" ] || fail "$name: ended with status $status, not by SIG$sig ($want)"
  if grep -q "display went away" "$work/err"; then
    fail "$name: taken for a lost display: $(head -3 "$work/err")"
  fi
}

for transport in local tcp; do
  start_server 24 "$([ $transport = tcp ] && echo tcp)"
  for sig in SEGV ABRT BUS; do
    for state in idle repainting paving; do
      send "SIG$sig, $state, $transport" "$sig" "$state"
    done
  done
  kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
done

[ $failures -eq 0 ] && echo PASS
exit $failures
