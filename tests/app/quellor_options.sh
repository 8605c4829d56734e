#!/bin/sh
# quellor's command line: --version, --help, the paving options accepted and
# refused with quellor-pave's messages. Runs with no display: an accepted
# command line gets as far as looking for one.
#   quellor_options.sh QUELLOR QUELLOR_PAVE
set -u
quellor=$1
pave=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset DISPLAY
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$quellor" --version); status=$?
[ $status -eq 0 ] && [ "$out" = "quellor 1.0.0" ] || fail "--version: status $status, '$out'"
out=$("$quellor" --help); status=$?
[ $status -eq 0 ] || fail "--help exited with $status"
for option in --ceiling --precision --mode --help --version Ctrl+S; do
  echo "$out" | grep -q -- "$option" || fail "--help does not mention $option"
done

# Accepted: parsing passes and the program stops only for want of a display.
for args in "--ceiling 3.1" "--ceiling -0.5" "--ceiling 0" "--ceiling -0e-999" "--ceiling 2.2250738585072014e-308" "--ceiling 1e1" "--precision 0.01" "--precision 1e-9" \
            "--mode 0" "--mode 1" "--mode 0 --precision 0.2 --ceiling 2"; do
  # shellcheck disable=SC2086
  err=$("$quellor" $args 2>&1); status=$?
  [ $status -eq 1 ] || fail "'$args' exited with $status, not 1 (no display): $err"
  echo "$err" | grep -q "needs an X display" || fail "'$args' said: $err"
done

# Refused: exit 2, one line on the standard error, the very text quellor-pave
# gives, nothing on the standard output and no file written.
while IFS='|' read -r want args; do
  # shellcheck disable=SC2086
  err=$("$quellor" $args 2>&1 >stdout.txt); status=$?
  [ $status -eq 2 ] || fail "'$args' exited with $status, not 2"
  [ "$err" = "quellor: $want" ] || fail "'$args' said '$err', not 'quellor: $want'"
  [ ! -s stdout.txt ] || fail "'$args' wrote to the standard output"
  # shellcheck disable=SC2086
  pave_err=$("$pave" --out bad.bmp $args 2>&1 >/dev/null)
  [ "${pave_err#quellor-pave: }" = "${err#quellor: }" ] || fail "'$args': quellor-pave says '$pave_err'"
  rm -f stdout.txt
  [ -z "$(ls)" ] || fail "'$args' left $(ls)"
done <<'CASES'
unknown option '--colour' (see --help)|--colour red
unknown option '-x' (see --help)|-x
unknown option '3' (see --help)|--mode 1 3
--ceiling needs a number, not 'high'|--ceiling high
--ceiling needs a number, not '2.3x'|--ceiling 2.3x
--ceiling needs a number, not 'inf'|--ceiling inf
--ceiling needs a number, not '1e999'|--ceiling 1e999
--ceiling: '1e-310' is too small in magnitude for a double (the smallest is 2.2250738585072014e-308)|--ceiling 1e-310
--precision: '-1e-400' is too small in magnitude for a double (the smallest is 2.2250738585072014e-308)|--precision -1e-400
--ceiling needs a value|--ceiling
--precision needs a positive number, not '0'|--precision 0
--precision needs a positive number, not '-0.1'|--precision -0.1
--precision needs a number, not 'nan'|--precision nan
--precision needs a value|--precision
--mode needs 0 or 1, not '2'|--mode 2
--mode needs 0 or 1, not '01'|--mode 01
--mode needs a value|--mode
CASES

[ $failures -eq 0 ] && echo PASS
exit $failures
