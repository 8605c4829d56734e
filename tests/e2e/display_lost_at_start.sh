#!/bin/sh
# The X server goes away while quellor starts: whatever it is doing then
# (opening the display, choosing the panel's pixel format, which sets up the
# GL driver, creating the context, painting the first frames), it must end
# with status 1 and one line of its own on the standard error: never a crash,
# an abort or a sanitizer report. Each run has an X server of its own.
#  - by the clock: the server is killed at delays from 0.1 to 1.5 seconds
#    after the start;
#  - by the conversation (with gdb): one run of the program lists the round
#    trips it makes to the server while it starts, and for each round trip
#    made inside the GL driver or while the display is being opened (and
#    every fifth of the others) a run has the server killed just as the
#    program waits for that reply.
# With tcp, the program reaches each server over TCP (DISPLAY=127.0.0.1:N)
# instead of the local socket, and must notice its end there all the same.
#   display_lost_at_start.sh QUELLOR [tcp]
set -u
quellor=$1
transport=${2:-}
work=$(mktemp -d)
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/program_lib.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The program's two lines for an X server that is not there: gone after the
# connection was made, or gone before.
went_away="quellor: the X display went away (the connection to its server was lost)"
never_there_prefix="quellor: needs an X display, and none could be opened"

# check_end NAME STATUS ERRFILE: status 1 and exactly one of the lines.
check_end() {
  [ "$2" -eq 1 ] || fail "$1: exited with status $2, not 1"
  lines=$(wc -l <"$3")
  if [ "$lines" -ne 1 ]; then
    fail "$1: $lines lines on the standard error, not one:"
    head -20 "$3"
    return
  fi
  line=$(cat "$3")
  case "$line" in
  "$went_away" | "$never_there_prefix"*) ;;
  *) fail "$1: not the program's line: $line" ;;
  esac
}

kill_server() {
  kill -KILL "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# ---- By the clock ------------------------------------------------------------

for delay in 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2 1.3 1.4 1.5; do
  start_server 24 "$transport"
  (cd "$work" && exec "$quellor") 2>"$work/err" >/dev/null &
  pid=$!
  sleep "$delay"
  kill_server
  ended=no
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
    sleep 0.1
  done
  [ $ended = yes ] || { fail "after ${delay}s: still running ten seconds after the server went away"; kill -KILL "$pid"; }
  wait "$pid"
  status=$?
  pid=""
  check_end "after ${delay}s" $status "$work/err"
done

# ---- By the conversation -----------------------------------------------------

if ! command -v gdb >/dev/null 2>&1; then
  echo "FAIL: gdb is needed to stop the program at each round trip (scripts/install-deps installs it)"
  exit 1
fi
# The leak checker cannot run under a debugger; the other tests run it.
ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
export ASAN_OPTIONS

# Where the program waits for a reply: every round trip, Xlib's and the
# driver's own, ends in one of these.
waits="xcb_wait_for_reply xcb_wait_for_reply64 xcb_request_check"

# gdb_script FILE KILL_AT: counts the round trips in $n; with KILL_AT 0 prints
# each one's stack, otherwise kills the server at that one.
gdb_script() {
  {
    # printf, not echo: the line for gdb's own printf keeps its backslash.
    # The fatal signals go to the program, as they would without gdb.
    for line in "set pagination off" "set confirm off" "set breakpoint pending on" "set \$n = 0" \
      "handle SIGSEGV SIGBUS SIGABRT nostop noprint pass"; do
      printf '%s\n' "$line"
    done
    for w in $waits; do printf 'break %s\n' "$w"; done
    printf '%s\n' "commands 1-3" "silent" "set \$n = \$n + 1"
    if [ "$2" -eq 0 ]; then
      printf '%s\n' 'printf "ROUNDTRIP %d\n", $n' "bt"
    else
      printf '%s\n' "if \$n == $2" "  shell kill -KILL $xvfb_pid; touch $work/killed" "  delete" "end"
    fi
    printf '%s\n' "continue" "end" "run 2>$work/err >/dev/null"
  } >"$1"
}

# The list: one start, ended by killing the server once the window is up.
start_server 24 "$transport"
gdb_script "$work/list.gdb" 0
(cd "$work" && exec gdb -q -batch -x "$work/list.gdb" "$quellor") >"$work/list" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  xdotool search --onlyvisible --name '^Quellor$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 2
kill_server
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""
# The round trips made inside a GLX call or XOpenDisplay, and every fifth of
# the others, in order.
chosen=$(awk '
  /^ROUNDTRIP / { if (n) print n, inside; n = $2; inside = 0; next }
  /glX[A-Za-z]|XOpenDisplay/ { inside = 1 }
  END { if (n) print n, inside }' "$work/list" | awk '$2 == 1 || $1 % 5 == 0 { print $1 }')
count=$(echo "$chosen" | grep -c .)
if [ "$count" -lt 10 ]; then
  fail "the listing run found only $count round trips to stop at:"
  tail -30 "$work/list"
  chosen=""
fi
echo "stopping at $count of the round trips of the start"

# stop_at N: one start with the server killed at round trip N; fails as
# check_end does.
stop_at() {
  n=$1
  start_server 24 "$transport"
  rm -f "$work/killed" "$work/err"
  gdb_script "$work/kill.gdb" "$n"
  (cd "$work" && exec gdb -q -batch -x "$work/kill.gdb" "$quellor") >"$work/gdb" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "round trip $n: still running a minute after the start"
    kill -KILL "$pid"
  fi
  wait "$pid" 2>/dev/null
  pid=""
  if [ ! -e "$work/killed" ]; then
    # This start made fewer round trips than the listed one: nothing to check.
    kill_server
    return
  fi
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  if grep -q "terminated with signal" "$work/gdb"; then
    fail "round trip $n: $(grep "terminated with signal" "$work/gdb" | head -1)"
    return
  fi
  status=$(sed -n 's/^\[Inferior 1 (process [0-9]*) exited with code \([0-9]*\)\]$/\1/p' "$work/gdb")
  grep -q "exited normally" "$work/gdb" && status=0
  # gdb does not always say how a program that ended while it was reading
  # its threads ended; the standard error then tells alone.
  check_end "round trip $n" "${status:-1}" "$work/err"
}

# A failing round trip is run once more: the debugger itself has been seen
# to lose a run on a loaded machine (no status, nothing on the standard
# error). A fault of the program fails again at the same round trip.
for n in $chosen; do
  before=$failures
  stop_at "$n"
  if [ $failures -gt $before ]; then
    echo "round trip $n: run again; the debugger said:"
    tail -15 "$work/gdb"
    failures=$before
    stop_at "$n"
  fi
done

[ $failures -eq 0 ] && echo PASS
exit $failures
