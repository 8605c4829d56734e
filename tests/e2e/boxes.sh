#!/bin/sh
# Message boxes and what the desktop learns of the windows, on the real
# programs on the X display of $DISPLAY (no window manager):
# - the ceiling's label shows values wider than its room whole, inside the
#   window;
# - F1's box lays the keys and what they do out in two columns; a long
#   message (printing with no print server) wraps inside its box;
# - a box is a modal dialog transient for its window, centred on it, with
#   the window's icon, a fixed size and no task-bar entry; a close request to
#   the window while the box is up brings the box forward;
# - keys after a box closed do not take Ctrl as still held; keys queued
#   while a box opens do not open more boxes;
# - the windows' class, process, host and size hints, and the demo's keys.
#   boxes.sh QUELLOR QUELLOR_PANEL_DEMO CLOSE_WINDOW
set -eu
quellor=$1
demo=$2
close_window=$3
. "$(dirname "$0")/program_lib.sh"
keep_shots() { [ -z "${KEEP_SHOTS:-}" ] || cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null || true; }
begin_test keep_shots

# Printing goes to a print server that does not exist.
CUPS_SERVER=$work/no-cups/sock
CUPS_SERVERROOT=$work/no-cups
HOME=$work
export CUPS_SERVER CUPS_SERVERROOT HOME
unset PRINTER LPDEST || true

# The main window's client size, the working-space view's right edge and the
# ceiling label's band.
client_size
layout OpenGLPanel1 PANEL
layout Label1 LABEL
VIEW_RIGHT=$((PANEL_X + PANEL_W))
# The face the labels' "MS Sans Serif" stands for, and their size in pixels.
label_font=$(fc-match -f '%{file}' Arial)
LABEL_PX=$(form_value Label1 Font.Height)   # negative: a height in pixels
LABEL_PX=${LABEL_PX#-}

# launch TITLE PROGRAM ARGS...: starts the program, sets $win to its window
# once it has painted.
launch() {
  start --title "$@"
  sleep 0.5
}

# ink IMAGE: the bounding box of what is not the background in IMAGE, as
# "width height x y" (x, y: its offset in the image).
ink() { convert-im6.q16 "$1" -bordercolor '#F0F0F0' -border 1 -fuzz 25% -trim -format '%w %h %X %Y' info: |
          awk '{ gsub(/\+/, "", $3); gsub(/\+/, "", $4); print $1, $2, $3 - 1, $4 - 1 }'; }

# 1. The ceiling's label at values wider than the room to the window's edge:
# the whole text shows (its ink as wide as the text set by ImageMagick in
# the same face and size), inside the window and right of the view.
for ceiling in 2.55 123.456; do
  case $ceiling in 2.55) text=2.55 ;; 123.456) text=123 ;; esac
  launch Quellor "$quellor" --ceiling "$ceiling"
  expected=$(convert-im6.q16 -font "$label_font" -density 72 -pointsize $LABEL_PX "label:$text" -trim -format '%w' info:)
  # A loaded machine may paint the window a while after it is shown: the
  # label is read again until its ink is there, for up to ten seconds.
  for _ in $(seq 1 40); do
    timeout 60 import-im6.q16 -window "$win" "$work/label_$text.png" || fail "no screenshot of the window"
    convert-im6.q16 "$work/label_$text.png" -crop "$((CLIENT_W - VIEW_RIGHT))x$LABEL_H+$VIEW_RIGHT+$LABEL_Y" +repage \
      "$work/label_${text}_band.png"
    set -- $(ink "$work/label_${text}_band.png")
    [ "$1" -ge $((expected - 1)) ] && break
    sleep 0.25
  done
  stop
  shown=$1; right=$(($3 + $1 + VIEW_RIGHT))
  [ $((shown - expected)) -ge -1 ] && [ $((shown - expected)) -le 1 ] ||
    fail "ceiling $ceiling: the label's ink is $shown pixels wide, \"$text\" is $expected"
  [ "$right" -lt "$CLIENT_W" ] || fail "ceiling $ceiling: the label reaches the window's edge"
done

# 2. F1: the keys in one column, what they do in the next. Each text line
# of the box, as ASCII PGM rows, gives where its second column starts: the
# first ink after a gap wider than any space between words, or the line's
# first ink when it starts indented (a continuation).
launch Quellor "$quellor"
over_form
xdotool key F1
box_shown
sleep 0.5
timeout 60 import-im6.q16 -window "$box" "$work/f1.png" || fail "no screenshot of the box"
convert-im6.q16 "$work/f1.png" -colorspace Gray -depth 8 -compress none pgm:- | tr -s ' \n' '\n\n' | awk '
  NR == 2 { w = $1 } NR == 3 { h = $1 } NR <= 4 { next }
  { i = NR - 5; y = int(i / w); x = i % w; if ($1 < 128) { ink[y, x] = 1; row[y] = 1 } }
  END {
    margin = 16; gap = 12
    for (y = 0; y < h; ) {
      if (!row[y]) { y++; continue }
      top = y; while (row[y]) y++
      if (y - top > 20) continue  # the OK button
      first = -1; col = -1; last = -1
      for (x = 0; x < w; x++) {
        on = 0; for (r = top; r < y; r++) if (ink[r, x]) { on = 1; break }
        if (!on) continue
        if (first < 0) first = x
        else if (col < 0 && x - last > gap) col = x
        last = x
      }
      if (first > margin + gap) col = first
      if (col >= 0) print col
    }
  }' >"$work/columns"
# As many as the lines of the keys' list that have one (a tab between the
# columns), which quellor --keys prints.
keyed=$("$quellor" --keys | grep -c "$(printf '\t')")
[ "$keyed" -ge 17 ] || fail "quellor --keys: $keyed lines with two columns"
[ "$(wc -l <"$work/columns")" -eq "$keyed" ] ||
  fail "F1's box: $(wc -l <"$work/columns") lines have a second column, not $keyed: $(cat "$work/columns" | tr '\n' ' ')"
span=$(sort -n "$work/columns" | sed -n '1p;$p' | tr '\n' ' ' | awk '{ print $2 - $1 }')
[ "$span" -le 2 ] || fail "F1's box: the second column starts at $(tr '\n' ' ' <"$work/columns")"

# 3. The box belongs to the window: transient for it, a modal dialog with
# no task-bar entry, minimise or maximise, a fixed size, the window's icon,
# centred on the window.
xprop -id "$box" >"$work/box.props"
grep -q "^WM_TRANSIENT_FOR(WINDOW): window id # $(hex "$win")\$" "$work/box.props" || fail "the box is not transient for the window"
grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG$' "$work/box.props" || fail "the box is not a dialog"
state=$(grep '^_NET_WM_STATE(ATOM)' "$work/box.props") || fail "the box has no _NET_WM_STATE"
case $state in *_NET_WM_STATE_MODAL*) ;; *) fail "the box is not modal: $state" ;; esac
case $state in *_NET_WM_STATE_SKIP_TASKBAR*) ;; *) fail "the box has a task-bar entry: $state" ;; esac
geometry "$box"; bx=$X; by=$Y; bw=$W; bh=$H
grep -q "program specified minimum size: $bw by $bh" "$work/box.props" &&
  grep -q "program specified maximum size: $bw by $bh" "$work/box.props" || fail "the box's size is not fixed"
functions=$(xprop -id "$box" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f2)
[ $((functions & 24)) -eq 0 ] || fail "the box can be minimised or maximised ($functions)"
[ "$(xprop -id "$box" -notype _NET_WM_ICON | tail -n +2)" = "$(xprop -id "$win" -notype _NET_WM_ICON | tail -n +2)" ] ||
  fail "the box does not show the window's icon"
geometry "$win"
[ $((X + W / 2 - bx - bw / 2)) -ge -1 ] && [ $((X + W / 2 - bx - bw / 2)) -le 1 ] &&
  [ $((Y + H / 2 - by - bh / 2)) -ge -1 ] && [ $((Y + H / 2 - by - bh / 2)) -le 1 ] ||
  fail "the box at $bx,$by ${bw}x$bh is not centred on the window at $X,$Y ${W}x$H"

# 4. A close request to the window while the box is up gives the box the
# focus back; both stay.
xdotool windowfocus "$win"
sleep 0.3
"$close_window" "$win"
sleep 0.5
alive
[ "$(windows)" -eq 2 ] || fail "$(windows) windows after a close request with the box up"
[ "$(xdotool getwindowfocus)" = "$box" ] || fail "the close request did not bring the box forward"
dismiss

# 5. The window itself: class, process, host, a size fixed at the layout's.
xprop -id "$win" >"$work/win.props"
grep -q '^WM_CLASS(STRING) = "quellor", "Quellor"$' "$work/win.props" || fail "WM_CLASS: $(grep WM_CLASS "$work/win.props")"
grep -q "^_NET_WM_PID(CARDINAL) = $pid\$" "$work/win.props" || fail "_NET_WM_PID is not $pid"
grep -q "^WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"\$" "$work/win.props" || fail "WM_CLIENT_MACHINE is not $(hostname)"
grep -q "program specified minimum size: $CLIENT_W by $CLIENT_H" "$work/win.props" &&
  grep -q "program specified maximum size: $CLIENT_W by $CLIENT_H" "$work/win.props" || fail "the window's size is not fixed"

# 6. A long message wraps inside its box: with no print server, Ctrl+P's
# error is several lines, none reaching the box's right edge, the box on
# the screen.
xdotool key ctrl+p
box_shown
sleep 0.5
timeout 60 import-im6.q16 -window "$box" "$work/printing.png" || fail "no screenshot of the box"
geometry "$box"
screen_w=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')
[ "$X" -ge 0 ] && [ $((X + W)) -le "$screen_w" ] || fail "the box at $X, ${W} wide, leaves the screen"
convert-im6.q16 "$work/printing.png" -crop "${W}x$((H - 60))+0+0" +repage "$work/printing_text.png"
set -- $(ink "$work/printing_text.png")
[ "$2" -gt 20 ] || fail "the printing error is one line ($2 pixels high): not wrapped"
[ $(($3 + $1)) -le $((W - 8)) ] || fail "the printing error runs to the box's edge"
dismiss

# 7. Keys after a box: Ctrl+S, the box closed with Return, then plain q, s
# and p do nothing (no close, no save, no print, no box).
xdotool key ctrl+s
box_shown
dismiss
saved=$(ls "$work/run" | wc -l)
for key in q s p; do
  xdotool key "$key"
  sleep 0.5
  alive
  [ "$(windows)" -eq 1 ] || fail "a box after a plain $key"
done
[ "$(ls "$work/run" | wc -l)" -eq "$saved" ] || fail "a plain s saved: $(ls "$work/run")"

# 8. Keys that arrive while the window is busy, queued before a box opens:
# three F1 presses right after Up (a fine paving takes a while) give one box.
stop
launch Quellor "$quellor" --precision 0.002
over_form
xdotool key Up
xdotool key --delay 1 Up F1 F1 F1
box_shown
sleep 2
[ "$(windows)" -eq 2 ] || fail "$(( $(windows) - 1 )) boxes after three F1 presses"
dismiss
sleep 1
[ "$(windows)" -eq 1 ] || fail "another box came after the first was closed"
xdotool key Escape
ends_with 0

# 9. The demo: a class of its own; Escape, Ctrl+Q and Ctrl+W close it.
for key in Escape ctrl+q ctrl+w; do
  launch 'Quellor panel demo' "$demo"
  xprop -id "$win" WM_CLASS | grep -q '= "quellor-panel-demo", "Quellor-panel-demo"$' ||
    fail "the demo's WM_CLASS: $(xprop -id "$win" WM_CLASS)"
  xdotool mousemove --window "$win" 200 150
  xdotool key "$key"
  ends_with 0
done
echo "PASS"
