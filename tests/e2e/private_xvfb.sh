# Sourced by the end-to-end scripts that need an X server of their own (to
# kill it, or at another colour depth). Needs $work (a scratch folder).
#   start_server DEPTH [tcp]: starts a private Xvfb at that depth as DISPLAY,
#   its process id in $xvfb_pid. With tcp the server also listens on TCP and
#   DISPLAY reaches it there (127.0.0.1:N) instead of over the local socket.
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
