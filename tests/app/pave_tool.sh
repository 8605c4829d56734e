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
check_usage "--max-boxes needs a whole number of at least 1, not '0'" --max-boxes 0
check_usage "--max-boxes needs a whole number of at least 1, not '-5'" --max-boxes -5
check_usage "--max-boxes needs a whole number of at least 1, not '1e6'" --max-boxes 1e6
check_usage "--max-boxes needs a value" --max-boxes
scenes=$(mktemp -d)
trap 'rm -rf "$work" "$scenes"' EXIT
printf '[arm]\nlinks = [2, 0]\n' >"$scenes/bad.toml"
check_usage "$scenes/bad.toml:2:9: links: both lengths must be positive" --scene "$scenes/bad.toml"
check_usage "$scenes/missing.toml: No such file or directory" --scene "$scenes/missing.toml"
check_usage "--scene needs a value" --scene

# The built-in scene written out gives the very image of no scene, and the
# scene's own ceiling is the start unless --ceiling says otherwise.
printf '[arm]\nlinks = [2.0, 1.5]\n[limits]\nfirst = [0.0, inf]\nsecond = [-inf, inf]\n[ceiling]\nenabled = true\nheight = 2.3\nstep = 0.2\n' >"$scenes/builtin.toml"
"$pave" --scene "$scenes/builtin.toml" --out "$scenes/builtin.bmp" || fail "--scene builtin.toml exited with $?"
cmp -s "$scenes/builtin.bmp" paving.bmp || fail "the built-in scene from its file paves another image"
printf '[ceiling]\nheight = 2.9\n' >"$scenes/higher.toml"
"$pave" --scene "$scenes/higher.toml" --out "$scenes/higher.bmp" && "$pave" --ceiling 2.9 --out "$scenes/ceiling.bmp" &&
  cmp -s "$scenes/higher.bmp" "$scenes/ceiling.bmp" || fail "the scene's height is not the ceiling at start"
"$pave" --scene "$scenes/higher.toml" --ceiling 2.3 --out "$scenes/lower.bmp" && cmp -s "$scenes/lower.bmp" paving.bmp ||
  fail "--ceiling does not override the scene's height"
# Outward rounding, asked by --rigorous or by the scene, changes the paving
# where the first link just reaches the ceiling: at 2.0, rounded to nearest
# 228 boxes are proved feasible, outward 240 (smaller ones: a few boxes that
# rounding to nearest calls feasible are cut further).
red_at() { "$pave" --ceiling 2.0 --stats --out "$scenes/reach.bmp" "$@" | sed -n 's/^red boxes: //p'; }
[ "$(red_at)" = 228 ] || fail "at ceiling 2.0 the nearest paving proves $(red_at) boxes, not 228"
[ "$(red_at --rigorous)" = 240 ] || fail "at ceiling 2.0 --rigorous proves $(red_at --rigorous) boxes, not 240"
printf 'rigorous = true\n' >"$scenes/rigorous.toml"
[ "$(red_at --scene "$scenes/rigorous.toml")" = 240 ] || fail "rigorous = true in a scene does not round outward"
# Decimal digits only, and within range: no sign, blank or base prefix is
# read, and a number past the largest budget is not taken as the largest.
check_usage "--max-boxes needs a whole number of at least 1, not '+5'" --max-boxes +5
check_usage "--max-boxes needs a whole number of at least 1, not ' 5'" --max-boxes " 5"
check_usage "--max-boxes needs a whole number of at least 1, not '0x10'" --max-boxes 0x10
check_usage "--max-boxes: '9223372036854775808' is past the largest budget, 9223372036854775807" \
  --max-boxes 9223372036854775808
err=$("$pave" --max-boxes 010 --out bad.bmp 2>&1)
echo "$err" | grep -q "needs more than 10 boxes" || fail "--max-boxes 010 is not ten: $err"
check_usage "--stats and --out - cannot both write" --stats --out -

# The budget of boxes: the default paving classifies every box it paints in
# a final colour and every box it bisects; exactly that many boxes is enough,
# one fewer is not. Past the budget, or at a precision far too fine for it:
# exit 1, one line naming the precision and the budget, the old file whole.
bisections=$(echo "$out" | sed -n 's/^bisections: //p')
needed=$((185 + 350 + 426 + bisections))
for mode in 0 1; do
  "$pave" --mode $mode --max-boxes $needed --out budget.bmp 2>err.txt ||
    fail "mode $mode: a budget of exactly $needed boxes was not enough: $(cat err.txt)"
  cmp -s budget.bmp paving.bmp || [ $mode -eq 0 ] || fail "mode $mode: the image within budget differs"
  for case in "0.05 $((needed - 1))" "1e-9 1000"; do
    set -- $case
    printf 'old image' > kept.bmp
    err=$("$pave" --mode $mode --precision "$1" --max-boxes "$2" --out kept.bmp 2>&1); status=$?
    [ $status -eq 1 ] || fail "mode $mode, precision $1, budget $2: exit status $status, not 1"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "mode $mode, precision $1: more than one line: $err"
    want="precision $(printf '%g' "$1") needs more than $2 boxes"
    echo "$err" | grep -q -- "$want" || fail "mode $mode: said '$err', not '$want'"
    echo "$err" | grep -q -- "--max-boxes $2" || fail "mode $mode: the option is not named: $err"
    [ "$(cat kept.bmp)" = "old image" ] || fail "mode $mode, precision $1: the existing file was changed"
  done
done
[ -z "$(ls | grep -v -e '\.bmp$' -e '^err.txt$')" ] || fail "left a temporary file: $(ls)"

# Areas in a small domain keep their significant digits: a domain of
# 1e-6 x 1e-6 radian wholly feasible has a red area of 1e-12.
"$pave" --stats --domain 0.5,0.500001,0.2,0.200001 --out small.bmp >small.txt 2>err.txt ||
  fail "a small domain: exit status $?: $(cat err.txt)"
red=$(sed -n 's/^red area: //p' small.txt)
awk -v a="$red" 'BEGIN { exit !(a > 0.99e-12 && a < 1.01e-12) }' || fail "a small domain's red area: $red"
grep -q "^yellow area: 0.000000$" small.txt || fail "a small domain's yellow area: $(cat small.txt)"
rm -f small.bmp small.txt

# --jobs: the threads the paving is spread over; any number of them gives
# the image, the boxes and the counts of one thread, also at a precision
# fine enough to be spread, and past the budget the same refusal.
check_usage "--jobs needs a whole number from 1 to 1024, not '0'" --jobs 0
check_usage "--jobs needs a whole number from 1 to 1024, not '1025'" --jobs 1025
check_usage "--jobs needs a whole number from 1 to 1024, not 'all'" --jobs all
check_usage "--jobs needs a value" --jobs
for mode in 0 1; do
  for jobs in 1 3; do
    "$pave" --mode $mode --precision 0.001 --jobs $jobs --stats --boxes jobs$jobs.csv --out jobs$jobs.png \
      >jobs$jobs.txt 2>err.txt || fail "mode $mode, --jobs $jobs: exit status $?: $(cat err.txt)"
  done
  grep -q "^red boxes: [1-9]" jobs1.txt || fail "mode $mode: no counts: $(cat jobs1.txt)"
  for f in csv png txt; do
    cmp -s jobs1.$f jobs3.$f || fail "mode $mode: the $f written on three threads differs from one thread's"
  done
  err=$("$pave" --mode $mode --precision 0.001 --jobs 3 --max-boxes 100000 --out jobs.bmp 2>&1)
  [ $? -eq 1 ] && echo "$err" | grep -q "needs more than 100000 boxes" ||
    fail "mode $mode: three threads past the budget: $err"
done
rm -f jobs1.* jobs3.*

# Outputs that are not regular files are written directly and stay what
# they are; a link to a regular file stays a link, its target replaced.
"$pave" --out - | cat > piped.bmp || fail "--out - through a pipe exited with $?"
cmp -s piped.bmp paving.bmp || fail "--out - wrote other bytes than a file"
mkfifo image.fifo
cat image.fifo > drained.bmp &
reader=$!
"$pave" --out image.fifo || fail "--out to a FIFO exited with $?"
wait $reader
[ -p image.fifo ] || fail "the FIFO was replaced"
cmp -s drained.bmp paving.bmp || fail "the FIFO's reader got other bytes"
printf 'old image' > target.bmp
ln -s target.bmp link.bmp
"$pave" --out link.bmp || fail "--out through a link exited with $?"
[ -L link.bmp ] || fail "the symbolic link was replaced"
cmp -s target.bmp paving.bmp || fail "the link's target does not hold the image"
# A device is written in place. As root the test makes a null device of its
# own: a program that wrongly replaced its target would otherwise delete the
# system's /dev/null; without root nobody can replace /dev/null anyway.
null_device=/dev/null
if [ "$(id -u)" = 0 ] && mknod null c 1 3 2>/dev/null; then
  null_device=$PWD/null
fi
"$pave" --out "$null_device" || fail "--out $null_device exited with $?"
[ -c "$null_device" ] || fail "$null_device is no longer a device"

# All or nothing: when one output cannot be written (a full device, a
# missing folder, the statistics to a full standard output), exit 1 with one
# line naming it, and every existing file stays byte for byte as it was.
printf 'old image' > kept.png
printf 'old list' > kept.csv
while IFS='|' read -r want args; do
  # shellcheck disable=SC2086
  err=$("$pave" $args 2>&1 >/dev/full); status=$?
  [ $status -eq 1 ] || fail "'$args' exited with $status, not 1"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$args' wrote more than one line: $err"
  [ "$err" = "quellor-pave: $want" ] || fail "'$args' said '$err', not '$want'"
  [ "$(cat kept.png)" = "old image" ] || fail "'$args' changed kept.png"
  [ "$(cat kept.csv)" = "old list" ] || fail "'$args' changed kept.csv"
done <<'CASES'
cannot write the boxes to '/dev/full': No space left on device|--out kept.png --boxes /dev/full
cannot write the boxes to 'no/such/boxes.csv': No such file or directory|--out kept.png --boxes no/such/boxes.csv
cannot write the image to 'no/such/paving.png': No such file or directory|--out no/such/paving.png --boxes kept.csv
cannot write the image to '/dev/full': No space left on device|--out /dev/full --boxes kept.csv
cannot write the statistics to the standard output: No space left on device|--out kept.png --boxes kept.csv --stats
cannot write the image to the standard output: No space left on device|--out - --boxes kept.csv
CASES
[ -z "$(ls -A | grep -v -e '\.bmp$' -e '^err.txt$' -e '^kept\.' -e '^image.fifo$' -e '^null$')" ] ||
  fail "a failed run left a temporary file: $(ls -A)"
# With every output writable, all of them are replaced.
"$pave" --out kept.png --boxes kept.csv --stats > stats.txt || fail "writable outputs: exit status $?"
[ "$(head -c 4 kept.png | tail -c 3)" = "PNG" ] || fail "kept.png was not replaced by the image"
[ "$(head -1 kept.csv)" = "angle1_lo,angle1_hi,angle2_lo,angle2_hi,verdict" ] || fail "kept.csv was not replaced"
grep -qx "red boxes: 185" stats.txt || fail "the statistics were not written: $(cat stats.txt)"

# A long paving shows that it is alive on a terminal, after its first
# second: one stopped after three seconds has written the line, whatever
# the build and the machine (a paving ended early by its budget may never
# reach that second). Stopped by a signal, it writes nothing.
if command -v script >/dev/null; then
  script -qec "timeout 3 $pave --mode 0 --precision 1e-9 --max-boxes 1000000000 --out long.bmp" /dev/null > tty.txt
  grep -q "quellor-pave: [0-9]* boxes, depth [0-9]*" tty.txt ||
    fail "no progress line on a terminal after three seconds: $(cat tty.txt)"
  [ ! -e long.bmp ] || fail "the paving stopped by a signal wrote an image"
  # An image is not written to a terminal: one line, exit status 2.
  script -qec "$pave --out -; echo status \$?" /dev/null > tty.txt
  grep -q "quellor-pave: --out - would write an image to a terminal" tty.txt ||
    fail "--out - on a terminal said: $(cat tty.txt)"
  grep -q "status 2" tty.txt || fail "--out - on a terminal: $(tail -1 tty.txt)"
  [ "$(wc -l < tty.txt)" -eq 2 ] || fail "--out - on a terminal wrote more than its line: $(cat tty.txt)"
fi
# The budget ends a long paving, which writes nothing; with no terminal it
# shows no progress line.
long="$pave --mode 0 --precision 1e-9 --max-boxes 3000000 --out long.bmp"
err=$($long 2>&1) && fail "the paving past its budget exited with status 0"
echo "$err" | grep -q "needs more than 3000000 boxes" || fail "the long paving did not end at its budget: $err"
echo "$err" | grep -q "boxes, depth" && fail "a progress line when standard error is no terminal: $err"
[ ! -e long.bmp ] || fail "the paving past its budget wrote an image"

# --domain: the whole configuration space is the default image, byte for byte.
pi=3.141592653589793
"$pave" --domain "-$pi,$pi,-$pi,$pi" --out whole.bmp || fail "--domain of the whole space exited with $?"
cmp -s whole.bmp paving.bmp || fail "--domain of the whole space paves another image"
# A zoomed domain fills the whole image with its own paving: a domain inside
# the feasible set is one red box, one outside it one blue box (the pixel at
# the centre of the 360 x 360 BMP: bottom-up rows of 1080 bytes after 54
# bytes of headers, blue, green, red).
centre_pixel() { od -An -tx1 -j $((54 + 179 * 1080 + 180 * 3)) -N 3 "$1" | tr -d ' '; }
"$pave" --domain 0.1,0.2,0,0.1 --out feasible.bmp || fail "--domain 0.1,0.2,0,0.1 exited with $?"
[ "$(centre_pixel feasible.bmp)" = 0000ff ] || fail "feasible domain: centre pixel $(centre_pixel feasible.bmp)"
"$pave" --domain -1,-0.5,-3,3 --out infeasible.bmp || fail "--domain -1,-0.5,-3,3 exited with $?"
[ "$(centre_pixel infeasible.bmp)" = ff0000 ] || fail "infeasible domain: centre pixel $(centre_pixel infeasible.bmp)"
# Across the boundary: another image than the whole space's; its final boxes
# lie within the domain and cover its area, and --stats counts them.
zoom=0.2,1.0,0.5,1.5
stats=$("$pave" --domain $zoom --precision 0.01 --stats --boxes zoom.csv --out zoom.bmp) ||
  fail "--domain $zoom exited with $?"
cmp -s zoom.bmp paving.bmp && fail "--domain $zoom paves the whole space's image"
awk -F, -v lo1=0.2 -v hi1=1.0 -v lo2=0.5 -v hi2=1.5 '
  NR == 1 { next }
  $1 < lo1 || $2 > hi1 || $3 < lo2 || $4 > hi2 || $1 >= $2 || $3 >= $4 { print "outside: " $0; bad = 1 }
  { area += ($2 - $1) * ($4 - $3); n[$5]++ }
  END {
    if (area < 0.8 * (1 - 1e-12) || area > 0.8 * (1 + 1e-12)) { print "area " area; bad = 1 }
    if (!n["in"] || !n["out"] || !n["undecided"]) { print "not all verdicts"; bad = 1 }
    printf "red boxes: %d\nblue boxes: %d\nyellow boxes: %d\n", n["in"], n["out"], n["undecided"] > "counts.txt"
    exit bad
  }' zoom.csv || fail "--domain $zoom: the final boxes do not tile the domain"
while read -r line; do
  echo "$stats" | grep -qx "$line" || fail "--domain $zoom --stats: no line '$line' in: $stats"
done < counts.txt

check_usage "--domain needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not '1,2,3'" --domain 1,2,3
check_usage "--domain needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not '1,2,3,4,5'" --domain 1,2,3,4,5
check_usage "--domain needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not '1,2,,4'" --domain 1,2,,4
check_usage "--domain needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not '1,2,3,x'" --domain 1,2,3,x
check_usage "--domain needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not '1,2,3,inf'" --domain 1,2,3,inf
check_usage "--domain needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not 'nan,2,3,4'" --domain nan,2,3,4
check_usage "--domain needs four numbers X1LO,X1HI,X2LO,X2HI (radians), not '1,2,3,1e999'" --domain 1,2,3,1e999
check_usage "--domain: X1LO must be below X1HI, in '2,1,3,4'" --domain 2,1,3,4
check_usage "--domain: X2LO must be below X2HI, in '1,2,3,3'" --domain 1,2,3,3
check_usage "--domain: the side X2HI - X2LO is narrower than 3.6e-07 radian, in '1,2,3,3.0000003'" \
  --domain 1,2,3,3.0000003
check_usage "--domain needs a value" --domain

[ $failures -eq 0 ] && echo PASS
exit $failures
