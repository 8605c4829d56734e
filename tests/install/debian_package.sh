#!/bin/sh
# Builds the Debian packages of the build with CPack, unpacks the program
# package and runs its quellor-pave, checks that its dependencies were found
# from the shared libraries the programs link, and that lintian finds no error
# in either package.
#   debian_package.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
status=0
fail() { echo "FAIL: $*"; status=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
arch=$(dpkg --print-architecture)

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
program_deb="$work/out/quellor_${version}_${arch}.deb"
dev_deb="$work/out/libquellorpanel-dev_${version}_${arch}.deb"
for deb in "$program_deb" "$dev_deb"; do
  [ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no package $deb"; exit 1; }
done

# The unpacked paver computes the known paving of the default ceiling.
dpkg-deb -x "$program_deb" "$work/root"
(cd "$work" && "$work/root/usr/bin/quellor-pave" --stats --out "$work/paving.bmp") >"$work/stats.txt" 2>&1 ||
  fail "the unpacked quellor-pave exits with $?: $(cat "$work/stats.txt")"
for line in "red boxes: 185" "blue boxes: 350" "yellow boxes: 426" "bisections: 960"; do
  grep -qx "$line" "$work/stats.txt" || fail "quellor-pave --stats lacks '$line': $(cat "$work/stats.txt")"
done

# Dependencies from dpkg-shlibdeps: for every shared library that an
# unpacked program loads, the package that holds it here, with the least
# versions their symbols need, not a hand-made list.
depends=$(dpkg-deb -f "$program_deb" Depends)
echo "Depends: $depends"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//')
needed=$(for p in "$work"/root/usr/bin/*; do readelf -d "$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; done | sort -u)
[ -n "$needed" ] || fail "the unpacked programs load no shared library"
for soname in $needed; do
  owners=$(dpkg -S "*/$soname" 2>/dev/null | cut -d: -f1 | tr ',' '\n' | sed 's/^ *//' | sort -u)
  found=""
  for owner in $owners; do
    echo "$names" | grep -qxF "$owner" && found=$owner
  done
  [ -n "$found" ] || fail "the program package depends on none of the packages of $soname ($owners)"
done
echo "$depends" | grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' || fail "the dependency on libc6 carries no version"
# The library package brings what its static archives link.
dev_depends=$(dpkg-deb -f "$dev_deb" Depends)
for dev in libx11-dev libgl-dev libcups2-dev libcairo2-dev; do
  echo "$dev_depends" | grep -q "$dev" || fail "the library package does not depend on $dev"
done

# lintian: no error (as root it adds a warning about that, which is fine).
for deb in "$program_deb" "$dev_deb"; do
  lintian_status=0
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
  cat "$work/lintian.log"
  if grep -q '^E: ' "$work/lintian.log" || [ $lintian_status -ne 0 ]; then
    fail "lintian finds errors in $(basename "$deb") (exit status $lintian_status)"
  fi
done

[ $status -eq 0 ] && echo "Debian packages OK"
exit $status
