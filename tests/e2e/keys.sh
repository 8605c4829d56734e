#!/bin/sh
# The main window's keys and command-line settings on the real window of the
# X display $DISPLAY, driven by xdotool key: the arrows, Ctrl+S (twice),
# F1, Ctrl+P without and then with a (private) print server, Escape and
# Ctrl+Q; and a window started with --precision and --mode.
#   keys.sh QUELLOR QUELLOR_PAVE PRIVATE_CUPSD
set -eu
quellor=$1
pave=$2
private_cupsd=$3
. "$(dirname "$0")/program_lib.sh"
cups_started=""
stop_cups() { [ -z "$cups_started" ] || "$private_cupsd" stop "$work/cups" || true; }
begin_test stop_cups

layout OpenGLPanel1 PANEL

# The program's printing goes to a print server that is not running yet.
CUPS_SERVER=$work/cups/sock
CUPS_SERVERROOT=$work/cups/client
HOME=$work
export CUPS_SERVER CUPS_SERVERROOT HOME
unset PRINTER LPDEST || true

# Keys go where the pointer is (no window manager here gives the focus):
# over the working-space view they reach the panel's own window, over the
# image the form's.
over_panel() { xdotool mousemove --window "$win" $((PANEL_X + 20)) $((PANEL_Y + 20)); }

start "$quellor"
# 1. Up six times, in the panel's window: the ceiling of six clicks on the up arrow.
over_panel
for _ in 1 2 3 4 5 6; do xdotool key Up; sleep 0.2; done
"$pave" --ceiling 3.500000000000001 --out "$work/raised.bmp"
shows raised "$work/raised.bmp"

# 2. Ctrl+S, in the form's window: both files, named after the ceiling, and
# a message box naming them.
over_form
xdotool key ctrl+s
box_shown
dismiss
cd "$work/run"
[ -f quellor-3.5-paving.png ] && [ -f quellor-3.5-arm.bmp ] || fail "Ctrl+S wrote: $(ls)"
[ "$(differs quellor-3.5-paving.png "$work/raised.bmp")" = "0" ] || fail "the saved PNG is not quellor-pave's image"
[ "$(identify-im6.q16 -format '%wx%h' quellor-3.5-arm.bmp)" = "${PANEL_W}x${PANEL_H}" ] ||
  fail "the saved BMP is $(identify-im6.q16 -format '%m %wx%h' quellor-3.5-arm.bmp)"
sleep 0.5
shot after_save
crop after_save panel PANEL
[ "$(differs quellor-3.5-arm.bmp "$work/panel.png")" = "0" ] || fail "the saved BMP is not the panel on screen"
# Again: new numbered names, the first files untouched.
cp quellor-3.5-paving.png "$work/first.png"
cp quellor-3.5-arm.bmp "$work/first.bmp"
xdotool key ctrl+s
box_shown
dismiss
[ -f quellor-3.5-paving-1.png ] && [ -f quellor-3.5-arm-1.bmp ] || fail "the second Ctrl+S wrote: $(ls)"
cmp -s quellor-3.5-paving.png "$work/first.png" && cmp -s quellor-3.5-arm.bmp "$work/first.bmp" ||
  fail "the second Ctrl+S changed the first files"
[ "$(ls | wc -l)" -eq 4 ] || fail "files left besides the saved ones: $(ls)"
cd "$work"

# 3. F1 shows the keys in a message box; the window stays.
xdotool key F1
box_shown
dismiss
alive

# 4. Down, in the panel's window: the down arrow's step.
over_panel
xdotool key Down
ceiling=$(awk 'BEGIN { c = 2.3; for (i = 0; i < 6; i++) c += 0.2; printf "%.17g", c - 0.2 }')
"$pave" --ceiling "$ceiling" --out "$work/lowered.bmp"
shows lowered "$work/lowered.bmp"

# 5. Ctrl+P with no print server: the error in a message box, the window stays.
xdotool key ctrl+p
box_shown
dismiss
alive
# With a private server (it needs root), one job in the default queue.
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$work/cups"
  "$private_cupsd" start "$work/cups"
  cups_started=1
  "$private_cupsd" queue "$work/cups" Keys 600dpi Letter
  lpadmin -d Keys
  xdotool key ctrl+p
  jobs=0
  for _ in $(seq 1 100); do
    jobs=$(lpstat -W all -o Keys 2>/dev/null | wc -l)
    [ "$jobs" -ge 1 ] && break
    sleep 0.1
  done
  [ "$jobs" -eq 1 ] || fail "$jobs jobs in the queue after Ctrl+P, not 1"
  [ "$(windows)" -eq 1 ] || fail "a message box after printing"
  alive
else
  echo "SKIP: Ctrl+P with a print server needs root to run a private CUPS server"
fi

# 6. Escape closes the window: status 0.
xdotool key Escape
ends_with 0

# 7. A window started with another precision and mode shows quellor-pave's
# paving at those; Ctrl+Q closes it.
start "$quellor" --precision 0.01 --mode 0
"$pave" --precision 0.01 --mode 0 --out "$work/fine.bmp"
shows fine "$work/fine.bmp"
over_form
xdotool key ctrl+q
ends_with 0
echo "PASS"
