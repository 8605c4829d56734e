#!/bin/sh
# quellor-pave: the image and counts at the defaults, its errors, and an
# output file that cannot be written.   pave_tool.sh QUELLOR_PAVE
set -u
pave=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Defaults: the counts of the window's first paving, and the image file.
out=$("$pave" --stats) || fail "--stats exited with $?"
for want in "red boxes: 185" "blue boxes: 350" "yellow boxes: 426"; do
  echo "$out" | grep -qx "$want" || fail "--stats: no line '$want' in: $out"
done
[ -s paving.bmp ] || fail "no paving.bmp written"
[ "$(head -c 2 paving.bmp)" = "BM" ] || fail "paving.bmp is not a BMP file"
# 14 + 40 header bytes and 360 rows of 1080 bytes.
[ "$(wc -c < paving.bmp)" -eq 388854 ] || fail "paving.bmp has $(wc -c < paving.bmp) bytes"

# Both modes classify the same boxes.
depth=$("$pave" --mode 0 --stats --out depth.bmp | grep boxes)
breadth=$(echo "$out" | grep boxes)
[ "$depth" = "$breadth" ] || fail "mode 0 counts differ: $depth"

# Bad input: one line naming the problem, exit status 2, nothing written.
check_usage() { # check_usage EXPECTED_TEXT ARGS...
  want=$1; shift
  err=$("$pave" --out bad.bmp "$@" 2>&1 >/dev/null); status=$?
  [ $status -eq 2 ] || fail "'$*' exited with $status, not 2"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*' wrote more than one line: $err"
  echo "$err" | grep -q -- "$want" || fail "'$*' said '$err', not '$want'"
  [ ! -e bad.bmp ] || fail "'$*' wrote an image"
}
check_usage "unknown option '--colour'" --colour red
check_usage "--ceiling needs a number, not 'high'" --ceiling high
check_usage "--ceiling needs a number, not '2.3x'" --ceiling 2.3x
check_usage "--ceiling needs a value" --ceiling
check_usage "--mode needs 0 or 1, not '2'" --mode 2
check_usage "--precision needs a positive number, not '0'" --precision 0
check_usage "--precision needs a positive number, not '-0.1'" --precision -0.1
check_usage "--precision needs a number, not 'nan'" --precision nan

# An output that cannot be written: exit 1, a clear message, and the file
# already at that path untouched (the write is cut short by a file-size limit,
# which holds even for root).
printf 'keep me' > kept.bmp
err=$(sh -c 'trap "" XFSZ; ulimit -f 8; exec "$0" --out kept.bmp' "$pave" 2>&1); status=$?
[ $status -eq 1 ] || fail "an unwritable output exited with $status, not 1"
echo "$err" | grep -q 'Cannot create file "kept.bmp"' || fail "unclear error: $err"
[ "$(cat kept.bmp)" = "keep me" ] || fail "the existing file was changed"
[ -z "$(ls | grep -v -e '\.bmp$')" ] || fail "left a temporary file: $(ls)"
err=$("$pave" --out missing-dir/x.bmp 2>&1); status=$?
[ $status -eq 1 ] || fail "a missing folder exited with $status, not 1"

"$pave" --help | grep -q -- "--precision" || fail "--help does not describe the options"

[ $failures -eq 0 ] && echo PASS
exit $failures
