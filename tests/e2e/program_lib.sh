# Sourced by the end-to-end scripts that run the program under test with
# its process id in $pid and a scratch folder in $work (its output in
# $work/out.log when there is one).
#   fail MESSAGE: says what failed, with the program's output, and exits 1.
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }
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
