# Sourced by the end-to-end scripts that drive the real programs with
# xdotool on the X display of $DISPLAY. The script keeps a scratch folder in
# $work; the program under test runs with its process id in $pid and its
# output in $work/out.log, its window in $win.
#
# Window geometry comes from the main window's stored form definition (the
# one place that lays the window out), through form_value and layout.

# The form definition of the main window: QUELLOR_FORM, or the one of the
# source tree these scripts belong to.
form_file=${QUELLOR_FORM:-$(cd "$(dirname "$0")/../.." && pwd)/src/app/Unit1.form}

#   begin_test [CLEANUP]: the start of a script that drives a program on
#   $DISPLAY: fails without one, makes the scratch folder $work and, on
#   exit, runs the command CLEANUP (when given; the script's own servers
#   and helpers), stops the program (pid $pid) and removes $work.
begin_test() {
  [ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY (run under scripts/with-xvfb)"; exit 1; }
  work=$(mktemp -d)
  pid=""
  test_cleanup=${1:-}
  trap end_test EXIT
}
end_test() {
  [ -z "$test_cleanup" ] || $test_cleanup || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}

#   fail MESSAGE: says what failed, with the program's output, and exits 1
#   (a script that counts its failures instead defines its own after this).
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }

#   form_value CONTROL PROPERTY: the value of one of the control's own
#   properties in the form definition (not those of the controls inside it),
#   e.g. form_value Label1 Font.Height.
form_value() {
  awk -v name="$1" -v key="$2" '
    /\{[[:space:]]*$/ { depth++; if ($1 == name ":") target = depth; next }
    /^[[:space:]]*\}/ { if (depth == target) target = 0; depth--; next }
    target && depth == target && $1 == key && $2 == "=" { sub(/^[^=]*=[[:space:]]*/, ""); print; found = 1; exit }
    END { if (!found) exit 1 }' "$form_file" || { echo "FAIL: no $1.$2 in $form_file" >&2; return 1; }
}
#   layout CONTROL PREFIX: sets PREFIX_X, PREFIX_Y, PREFIX_W and PREFIX_H to
#   the control's place in the window's client area (Left, Top, Width,
#   Height), e.g. layout Image1 IMAGE.
layout() {
  _x=$(form_value "$1" Left) && _y=$(form_value "$1" Top) &&
    _w=$(form_value "$1" Width) && _h=$(form_value "$1" Height) || exit 1
  eval "${2}_X=\$_x ${2}_Y=\$_y ${2}_W=\$_w ${2}_H=\$_h"
}
#   client_size: sets CLIENT_W and CLIENT_H, the main window's client area:
#   the form's size less its frame (4 pixels at the sides and the bottom, a
#   caption of 23 at the top).
client_size() {
  layout Form1 FORM
  CLIENT_W=$((FORM_W - 2 * 4))
  CLIENT_H=$((FORM_H - 23 - 4))
}
#   status_band: sets STATUS_X, STATUS_Y, STATUS_W and STATUS_H to the band
#   of the status line along the window's bottom: its line's height, across
#   the client area but for the line's margin at each side.
status_band() {
  client_size
  layout StatusLine STATUS
  STATUS_W=$((CLIENT_W - 2 * STATUS_X))
}
#   image_at ALPHA BETA: the window pixel "x y" of the configuration
#   (ALPHA, BETA), in whole degrees, in the configuration-space image of the
#   whole plane: the centre is (0, 0), alpha grows to the right and beta
#   upwards, the side spans 360 degrees.
image_at() {
  layout Image1 _image
  echo "$((_image_X + _image_W / 2 + $1 * _image_W / 360)) $((_image_Y + _image_H / 2 - $2 * _image_H / 360))"
}
#   over_form: the pointer to a corner of the form clear of every control, so
#   that keys reach the form's window (with no window manager they go to the
#   window under the pointer).
over_form() {
  status_band
  xdotool mousemove --window "$win" $((CLIENT_W - 2)) $((STATUS_Y - 5))
}

#   start_server DEPTH [tcp]: starts an X server of the script's own (to
#   kill it, or at another colour depth) as DISPLAY, its process id in
#   $xvfb_pid. With tcp the server also listens on TCP and DISPLAY reaches it
#   there (127.0.0.1:N) instead of over the local socket.
start_server() {
  rm -f "$work/fd"
  mkfifo "$work/fd"
  listen="-nolisten tcp"
  [ "${2:-}" = tcp ] && listen="-listen tcp"
  # shellcheck disable=SC2086
  Xvfb -displayfd 3 -screen 0 "1280x1024x$1" $listen +extension GLX -noreset \
    3>"$work/fd" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r number <"$work/fd" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  DISPLAY=":$number"
  [ "${2:-}" = tcp ] && DISPLAY="127.0.0.1:$number"
  export DISPLAY
}

ms() { echo $(($(date +%s%N) / 1000000)); }

#   start [--title TITLE] PROGRAM ARGS...: runs the program in $work/run
#   and waits (up to 30 s) until its window titled TITLE (Quellor by
#   default) is shown; sets $pid, $win, and $mapped (the milliseconds from
#   the start to the window shown).
start() {
  title=Quellor
  [ "$1" = --title ] && { title=$2; shift 2; }
  mkdir -p "$work/run"
  t0=$(ms)
  (cd "$work/run" && exec "$@") >"$work/out.log" 2>&1 &
  pid=$!
  win=""
  while [ -z "$win" ]; do
    win=$(xdotool search --pid "$pid" --onlyvisible --name "^$title\$" 2>/dev/null | head -1) || true
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window was shown"
    [ $(($(ms) - t0)) -lt 30000 ] || fail "no window titled $title was shown in 30 s"
    sleep 0.02
  done
  mapped=$(($(ms) - t0))
}
#   alive: fails when the program has ended.
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended"; }
#   stop: ends the program, whatever its state.
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=""; }
#   ends_with STATUS: waits up to ten seconds for the program to end and
#   checks its exit status.
ends_with() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq "$1" ] || fail "exit status $status, not $1"
}

#   windows: how many windows the program shows with a title of ours (its
#   main window and its message boxes).
windows() { xdotool search --pid "$pid" --name '^Quellor' 2>/dev/null | wc -l; }
#   viewable WINDOW: waits until the window is mapped and viewable (a
#   screenshot of a window not yet mapped waits for it without end).
viewable() {
  for _ in $(seq 1 300); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    sleep 0.1
  done
  fail "window $1 was never shown"
}
#   box_shown: waits for a message box of the program, shown; sets $box.
box_shown() {
  for _ in $(seq 1 100); do
    box=$(xdotool search --pid "$pid" --name '^Quellor' 2>/dev/null | grep -v "^$win\$" | head -1) || true
    [ -n "$box" ] && { viewable "$box"; return 0; }
    sleep 0.1
  done
  fail "no message box appeared"
}
#   dismiss: closes the message box with Return and waits until it is gone.
dismiss() {
  xdotool key Return
  for _ in $(seq 1 100); do
    [ "$(windows)" -eq 1 ] && return 0
    sleep 0.1
  done
  fail "the message box did not close"
}
#   hex ID: a window id as xprop writes it.
hex() { printf '0x%x' "$1"; }
#   geometry WINDOW: sets X, Y, W and H to the window's place on the screen.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; W=$WIDTH; H=$HEIGHT; }

#   shot NAME: the window's pixels as $work/NAME.png.
shot() { import-im6.q16 -window "$win" "$work/$1.png"; }
#   crop NAME OUT PREFIX: the part of $work/NAME.png where the control laid
#   out as PREFIX (see layout) lies, as $work/OUT.png.
crop() {
  eval "convert-im6.q16 \"\$work/\$1.png\" -crop \"\${${3}_W}x\${${3}_H}+\${${3}_X}+\${${3}_Y}\" +repage \"\$work/\$2.png\""
}
#   differs A B: in how many pixels the two image files differ (0: none).
differs() { compare-im6.q16 -metric AE "$1" "$2" null: 2>&1 || true; }
#   pixel X Y: the colour of the window's pixel (X, Y) now, as r,g,b.
pixel() {
  import-im6.q16 -window "$win" -depth 8 "$work/pixel.ppm"
  convert-im6.q16 "$work/pixel.ppm" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 2p |
    sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/'
}
#   shows NAME EXPECTED: waits (up to about 20 s: a busy machine may paint
#   late) until the configuration-space image on the screen is the image
#   file EXPECTED pixel for pixel; the last image is $work/NAME.png.
shows() {
  layout Image1 _image
  convert-im6.q16 "$2" "$work/$1_expected.png"
  for _ in $(seq 1 80); do
    shot "$1_window"
    crop "$1_window" "$1" _image
    [ "$(differs "$work/$1.png" "$work/$1_expected.png")" = "0" ] && return 0
    sleep 0.25
  done
  fail "$1: the image differs from $2 in $(differs "$work/$1.png" "$work/$1_expected.png") pixels"
}
