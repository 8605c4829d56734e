# Sourced by the end-to-end scripts that need an X server of their own (to
# kill it, or at another colour depth). Needs $work (a scratch folder).
#   start_server DEPTH: starts a private Xvfb at that depth as DISPLAY, its
#   process id in $xvfb_pid.
start_server() {
  rm -f "$work/fd"
  mkfifo "$work/fd"
  Xvfb -displayfd 3 -screen 0 "1280x1024x$1" -nolisten tcp +extension GLX -noreset \
    3>"$work/fd" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r number <"$work/fd" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  DISPLAY=":$number"
  export DISPLAY
}
