#!/bin/sh
# quellor under a real window manager (openbox, on an X server of its own):
# a message box stays above its window when the window is clicked, and a
# close request to the window while the box is up leaves both, the box on
# top; once the box is closed, the close request ends the program.
#   window_manager.sh QUELLOR CLOSE_WINDOW
set -u
quellor=$1
close_window=$2
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && { kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  [ -n "$wm_pid" ] && { kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; }
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/program_lib.sh"
command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps installs it)"

start_server 24

# The window manager, with its default configuration and no session.
HOME=$work
export HOME
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start: $(cat "$work/openbox.log")"

start "$quellor"
sleep 1
# above LOWER UPPER: whether UPPER is stacked above LOWER by the window manager.
above() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr ',' '\n' |
    awk -v lower="$(hex "$1")" -v upper="$(hex "$2")" '$1 == lower { l = NR } $1 == upper { u = NR }
                                                      END { exit !(l && u && u > l) }'
}

# F1 in the window (the window manager gave it the focus): the box.
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key F1
box_shown
sleep 0.5
above "$win" "$box" || fail "the box is not above the window"

# A click on the window, away from the box: the box stays on top.
xdotool mousemove --window "$win" 20 20 click 1
sleep 0.5
above "$win" "$box" || fail "after a click on the window, the box is under it"

# The window manager's close request to the window: nothing is lost, the
# box stays up and on top.
"$close_window" "$win"
sleep 0.5
alive
xdotool search --onlyvisible --name '^Quellor$' | grep -q "^$box\$" || fail "the box went with the close request"
above "$win" "$box" || fail "after the close request, the box is under the window"

# The box closed (Return, in the box that has the focus), the close request
# ends the program.
xdotool key Return
sleep 0.5
xdotool search --onlyvisible --name '^Quellor$' | grep -q "^$box\$" && fail "Return did not close the box"
"$close_window" "$win"
ends_with 0
echo "PASS"
