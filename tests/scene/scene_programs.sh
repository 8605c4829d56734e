#!/bin/sh
# Scene files that both programs refuse with one line and exit status 2,
# nothing written: text nested too deep for the TOML library (the 62 KB
# dotted key or table header, which once crashed both, and its neighbours
# in size), a number too small for a double, an empty obstacle list, a very
# long unknown key, a polygon out of the exact range. And a scene at the
# size limit that each reads.
#   scene_programs.sh QUELLOR QUELLOR_PAVE
set -u
quellor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
pave=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset DISPLAY
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# parts N SEPARATOR: N parts "a" joined by SEPARATOR.
parts() { awk -v n="$1" -v s="$2" 'BEGIN { for (i = 1; i <= n; i++) printf "%s%s", (i > 1 ? s : ""), "a" }'; }

# refused FILE EXPECTED: both programs say 'PROGRAM: EXPECTED' alone, exit 2,
# write nothing.
refused() {
  for program in "$quellor" "$pave"; do
    name=$(basename "$program")
    if [ "$name" = quellor ]; then
      err=$("$program" --scene "$1" 2>&1 >stdout.txt); status=$?
    else
      err=$("$program" --scene "$1" --out out.bmp 2>&1 >stdout.txt); status=$?
    fi
    [ $status -eq 2 ] || fail "$name --scene $1 exited with $status, not 2"
    [ "$err" = "$name: $2" ] || fail "$name --scene $1 said '$(printf '%s' "$err" | head -c 300)', not '$name: $2'"
    [ ! -s stdout.txt ] || fail "$name --scene $1 wrote to the standard output"
    [ ! -e out.bmp ] || fail "$name --scene $1 wrote an image"
    rm -f stdout.txt
  done
}

deep=": keys, tables and arrays nested more than 64 deep"
for n in 65 30999 31000 31001 100000; do
  { parts "$n" .; echo " = 1"; } >"dotted-$n.toml"
  refused "dotted-$n.toml" "dotted-$n.toml:1:129$deep"
  { printf '['; parts "$n" .; echo ']'; } >"header-$n.toml"
  refused "header-$n.toml" "header-$n.toml:1:128$deep"
done
size=$(wc -c <dotted-31000.toml)
[ "$size" -gt 60000 ] && [ "$size" -lt 64000 ] || fail "the dotted key's file has $size bytes, not about 62 KB"
# 64 parts are as deep as a key may go: read, and refused as unknown.
{ parts 64 .; echo " = 1"; } >dotted-64.toml
refused dotted-64.toml "dotted-64.toml:1:1: unknown key 'a'"

printf '[ceiling]\nheight = 1e-400\n' >tiny.toml
refused tiny.toml "tiny.toml:2:10: ceiling.height: '1e-400' is too small in magnitude for a double (the smallest is 2.2250738585072014e-308)"
printf 'obstacle = []\n' >empty.toml
refused empty.toml "empty.toml:1:12: obstacle = [] is an empty list: a scene without obstacles leaves the key out, and each obstacle is an [[obstacle]] table"
{ awk 'BEGIN { for (i = 0; i < 3000000; i++) printf "k" }'; echo " = 1"; } >long.toml
refused long.toml "long.toml:1:1: unknown key 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...'"
printf '[[obstacle]]\ntype = "polygon"\npoints = [[0, 0], [2e150, 0], [0, 1]]\n' >far.toml
refused far.toml "far.toml:3:19: obstacle 1's corner [2e+150, 0.0] is out of range: a polygon's coordinates must be 0 or of magnitude 1e-140 to 1e+150, where its convexity is decided exactly"
printf '[[obstacle]]\ntype = "polygon"\npoints = [[1.2, 3.24], [1.4, 3.78], [1.5, 4.05], [1.2, 4.05]]\n' >bent.toml
refused bent.toml "bent.toml:3:10: obstacle 1 is not a convex polygon with its corners in order: it turns the other way at corner 2, [1.4, 3.78]"

# A polygon of 70,000 corners out of the arm's reach: saving it cannot pass
# the size limit, and both read it (quellor as far as looking for a
# display). With 80,000 corners saving it could: both refuse it.
polygon() { # polygon CORNERS
  awk -v n="$1" 'BEGIN {
    printf "[[obstacle]]\ntype = \"polygon\"\npoints = ["
    for (k = 0; k < n; k++) printf "%s[%.17g, %.17g]", (k ? ", " : ""), 10 + cos(6.283185307179586 * k / n), 10 + sin(6.283185307179586 * k / n)
    print "]"
  }'
}
polygon 70000 >large.toml
"$pave" --scene large.toml --out large.bmp --stats >stats.txt 2>err.txt || fail "quellor-pave --scene large.toml: $(cat err.txt)"
grep -q "red boxes" stats.txt || fail "quellor-pave --scene large.toml: no statistics"
err=$("$quellor" --scene large.toml 2>&1); status=$?
[ $status -eq 1 ] && echo "$err" | grep -q "needs an X display" || fail "quellor --scene large.toml: status $status, '$err'"
polygon 80000 >larger.toml
[ "$(wc -c <larger.toml)" -lt 4194304 ] || fail "larger.toml does not fit in a scene file"
for program in "$quellor" "$pave"; do
  err=$("$program" --scene larger.toml 2>&1 >/dev/null); status=$?
  [ $status -eq 2 ] || fail "$(basename "$program") --scene larger.toml exited with $status, not 2"
  case $err in
    "$(basename "$program"): larger.toml: the scene is too large: saved again after its obstacles are moved, its ceiling changed or discs added, it could take "*" bytes, more than the 4194304 a scene file may hold") ;;
    *) fail "$(basename "$program") --scene larger.toml said '$err'" ;;
  esac
done

[ $failures -eq 0 ] && echo PASS
exit $failures
