#!/bin/sh
# Checks an installed tree: the programs run and tell the build's version,
# their manual pages render with no warning and describe every option the
# programs' help lists, the desktop entry and AppStream file validate and name
# what is installed, the icon is there at every size and shows the window
# icon's design, the example scenes pave, and nothing of the tests was
# installed.
#   installed_tree.sh PREFIX VERSION WINDOW_ICON_BMP
set -eu
prefix=$1
version=$2
window_icon=$3
status=0
fail() { echo "FAIL: $*"; status=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
share="$prefix/share"
programs="quellor quellor-pave quellor-panel-demo"

# The programs: exactly these three, each telling its version. They run from
# an empty folder with no display, as a user's shell would start them.
installed=$(cd "$prefix/bin" && ls | tr '\n' ' ')
[ "$installed" = "quellor quellor-panel-demo quellor-pave " ] || fail "bin/ holds: $installed"
for p in $programs; do
  out=$(cd "$work" && env -u DISPLAY "$prefix/bin/$p" --version 2>&1) || fail "$p --version exits with $?: $out"
  [ "$out" = "$p $version" ] || fail "$p --version says '$out', not '$p $version'"
done

# Manual pages: no warning from man, and every option of --help described.
for p in $programs; do
  page="$share/man/man1/$p.1.gz"
  [ -f "$page" ] || { fail "no manual page $page"; continue; }
  MANWIDTH=80 man --warnings -l "$page" >"$work/$p.txt" 2>"$work/$p.err" || fail "man $p exits with $?"
  [ -s "$work/$p.err" ] && { fail "man $p warns:"; cat "$work/$p.err"; }
  grep -q "$p" "$work/$p.txt" || fail "man $p renders no name"
  options=$(cd "$work" && env -u DISPLAY "$prefix/bin/$p" --help 2>&1 | grep -o -- '--[a-z][a-z-]*' | sort -u) || true
  [ -n "$options" ] || fail "$p --help lists no option"
  for o in $options; do
    grep -q -- "$o" "$work/$p.txt" || fail "the manual page of $p does not describe $o"
  done
done

# Scene files: their manual page, and the example scenes, each one paved by
# the installed quellor-pave.
page="$share/man/man5/quellor-scene.5.gz"
if [ -f "$page" ]; then
  MANWIDTH=80 man --warnings -l "$page" >"$work/scene.txt" 2>"$work/scene.err" || fail "man quellor-scene exits with $?"
  [ -s "$work/scene.err" ] && { fail "man quellor-scene warns:"; cat "$work/scene.err"; }
else
  fail "no manual page $page"
fi
for scene in builtin pillar gap disc; do
  file="$share/quellor/scenes/$scene.toml"
  [ -f "$file" ] || { fail "no example scene $file"; continue; }
  (cd "$work" && "$prefix/bin/quellor-pave" --scene "$file" --out "$work/$scene.png") || fail "quellor-pave refuses $file"
done

# Desktop entry and AppStream metadata.
desktop="$share/applications/quellor.desktop"
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || { fail "desktop-file-validate:"; cat "$work/desktop.log"; }
grep -q '^Exec=quellor$' "$desktop" || fail "the desktop entry does not start quellor"
grep -q '^Icon=quellor$' "$desktop" || fail "the desktop entry does not name the icon quellor"
grep -q "^StartupWMClass=Quellor$" "$desktop" || fail "the desktop entry does not name the window class Quellor"
set -- "$share"/metainfo/*.metainfo.xml
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one metainfo file, found: $*"
metainfo=$1
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || { fail "appstreamcli validate:"; cat "$work/appstream.log"; }
grep -q '<launchable type="desktop-id">quellor.desktop</launchable>' "$metainfo" || fail "metainfo launches no quellor.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo's release is not $version"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"

# Icons: the scalable one and each PNG size at its size.
icons="$share/icons/hicolor"
grep -q '<svg' "$icons/scalable/apps/quellor.svg" || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/quellor.png"
  got=$(identify-im6.q16 -format '%m %wx%h' "$png" 2>&1) || { fail "icon $png: $got"; continue; }
  [ "$got" = "PNG ${size}x${size}" ] || fail "icon $png is $got"
done
# The 32 x 32 rendering shows the window icon's design: all but the
# anti-aliased edge pixels (a few dozen of 1024) have its colours.
differing=$(compare-im6.q16 -metric AE -fuzz 40% "$icons/32x32/apps/quellor.png" "$window_icon" null: 2>&1) || true
case $differing in
  ''|*[!0-9]*) fail "cannot compare the icon with the window icon: $differing" ;;
  *) [ "$differing" -le 40 ] || fail "the 32 x 32 icon differs from the window icon in $differing pixels" ;;
esac

# Nothing of the tests.
found=$(cd "$prefix" && find . -iname '*test*' -o -iname '*gtest*' -o -iname '*gmock*' -o -iname '*bench*')
[ -z "$found" ] || fail "test files installed: $found"

[ $status -eq 0 ] && echo "installed tree OK"
exit $status
