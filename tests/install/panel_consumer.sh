#!/bin/sh
# The installed panel as another project uses it: a copy of the installed
# prefix, moved elsewhere, is found by find_package; a small program of its
# own places a panel on a form, and the panel's clear colour shows on the
# screen over exactly the panel's area. Then the installed quellor itself
# starts from that prefix and shows its window.
#   panel_consumer.sh PREFIX CONSUMER_SOURCE CXX_COMPILER BUILD_TYPE CLOSE_WINDOW
set -eu
prefix=$1
source_dir=$2
compiler=$3
build_type=$4
close_window=$5
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY (run under scripts/with-xvfb)"; exit 1; }

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Waits for a window of that exact title; prints its id.
wait_window() {
  for _ in $(seq 1 150); do
    w=$(xdotool search --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
# Asks the window to close and waits for its program to end with status 0.
close_and_wait() {
  "$close_window" "$1"
  s=0
  wait "$pid" || s=$?
  pid=""
  [ $s -eq 0 ] || fail "$2 ended with status $s after its window was closed"
}

# A prefix that has moved since installing: the package finds itself anew.
cp -a "$prefix" "$work/moved prefix"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$work/moved prefix" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the consumer project does not configure"; }
cmake --build "$work/build" -j 2 >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "the consumer project does not build"; }

"$work/build/panel-consumer" >"$work/consumer.log" 2>&1 &
pid=$!
win=$(wait_window "Panel consumer") || { cat "$work/consumer.log"; fail "no window titled Panel consumer appeared"; }

# Counts the pixels of a binary PPM on standard input that have the colour
# given as arguments.
count_colour='
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pixels = data[pos + 1:]
wanted = bytes(int(c) for c in sys.argv[1:4])
print(sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] == wanted))
'
# The panel (200 x 150) cleared to 51, 153, 102: that many pixels of the
# screen have the colour once it has painted.
expected=$((200 * 150))
count=0
for _ in $(seq 1 50); do
  count=$(import-im6.q16 -window root -depth 8 ppm:- 2>/dev/null | python3 -c "$count_colour" 51 153 102) || true
  [ "$count" -eq "$expected" ] && break
  sleep 0.2
done
[ "$count" -eq "$expected" ] || fail "$count pixels of the screen show the panel's colour, not $expected"
close_and_wait "$win" panel-consumer

# The installed program, from its prefix, shows its window.
(cd "$work" && exec "$work/moved prefix/bin/quellor") >"$work/quellor.log" 2>&1 &
pid=$!
win=$(wait_window Quellor) || { cat "$work/quellor.log"; fail "the installed quellor showed no window"; }
close_and_wait "$win" quellor
echo "panel consumer OK"
