#!/bin/sh
# quellor started where things are not as expected, each time on an X server
# of its own:
#  - red.bmp in its working folder is a FIFO with no writer, a link to an
#    endless device, a directory: the window appears at once (the picture is
#    simply not used) and a close request ends the program with status 0;
#  - an 8-bit (indexed-colour) screen: the program has no GL there and says
#    so in a message box, whose text must be readable, not one flat colour.
#   hostile_start.sh QUELLOR CLOSE_WINDOW
set -u
quellor=$1
close_window=$2
work=$(mktemp -d)
xvfb_pid=""
pid=""
stop_server() {
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  xvfb_pid=""
}
stop_program() {
  [ -n "$pid" ] && { kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  pid=""
}
cleanup() {
  stop_program
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/program_lib.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# windows_titled N SECONDS: the ids of the visible Quellor windows once there
# are N of them, within about SECONDS.
windows_titled() {
  for _ in $(seq 1 $(($2 * 10))); do
    ids=$(xdotool search --onlyvisible --name '^Quellor$' 2>/dev/null)
    [ "$(echo "$ids" | grep -c .)" -ge "$1" ] && { echo "$ids"; return 0; }
    sleep 0.1
  done
  return 1
}

# closes_with_zero NAME WINDOW: a close request to the window ends the
# program with status 0 within about 5 seconds.
closes_with_zero() {
  "$close_window" "$2"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$1: the program did not end when its window was closed"
    stop_program
    return
  fi
  wait "$pid"; status=$?
  pid=""
  [ $status -eq 0 ] || { fail "$1: exit status $status, not 0"; cat "$work/$1.err"; }
}

# 1. red.bmp that cannot be read as a picture.
for kind in fifo zero_link directory; do
  dir="$work/$kind"
  mkdir "$dir"
  case $kind in
    fifo) mkfifo "$dir/red.bmp" ;;
    zero_link) ln -s /dev/zero "$dir/red.bmp" ;;
    directory) mkdir "$dir/red.bmp" ;;
  esac
  start_server 24
  (cd "$dir" && exec "$quellor") >"$work/$kind.err" 2>&1 &
  pid=$!
  # At once: a start that reads an endless file first takes far longer, one
  # that opens a FIFO for reading never ends; 4 seconds leave room for a
  # loaded machine.
  if win=$(windows_titled 1 4); then
    closes_with_zero "$kind" "$win"
  else
    fail "$kind: no window appeared"
    stop_program
  fi
  case $kind in
    fifo) [ -p "$dir/red.bmp" ] || fail "fifo: red.bmp is no longer a FIFO" ;;
    zero_link) [ -L "$dir/red.bmp" ] || fail "zero_link: red.bmp is no longer a link" ;;
  esac
  stop_server
done

# 2. An 8-bit screen: the main window and, over it, the box saying that no
# pixel format fits. The box is the smaller of the two.
start_server 8
(cd "$work" && exec "$quellor") >"$work/depth8.err" 2>&1 &
pid=$!
if ids=$(windows_titled 2 10); then
  box="" box_area=""
  for id in $ids; do
    size=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    set -- $size
    area=$(($1 * $2))
    if [ -z "$box_area" ] || [ "$area" -lt "$box_area" ]; then box=$id box_area=$area box_h=$2; fi
  done
  sleep 0.5
  import-im6.q16 -window "$box" "$work/box.png"
  # The text stands in the upper part of the box, above its button.
  convert-im6.q16 "$work/box.png" -crop "x$((box_h / 2))+0+0" +repage "$work/text.png"
  colours=$(convert-im6.q16 "$work/text.png" -format %k info:)
  [ "$colours" -gt 1 ] || fail "depth 8: the message box's text area is one flat colour"
else
  fail "depth 8: the main window and the message box did not both appear"
fi
stop_program
stop_server

[ $failures -eq 0 ] && echo PASS
exit $failures
