#!/bin/sh
# Fails when one of the given programs loads a display, GL or font library:
# the paver, its tests and its tools draw on a software canvas only.
# With --gl-only, only GL libraries count: for programs that write through
# cairo's file surfaces, which bring the X, font and text libraries along
# (loaded, never used to open a display).
# usage: no_display_libraries.sh [--gl-only] PROGRAM...
set -u
pattern='^[[:space:]]*lib(X11|X11-xcb|xcb|GL|GLX|GLU|OpenGL|EGL|GLdispatch|freetype|fontconfig)\.so'
if [ "${1:-}" = "--gl-only" ]; then
  pattern='^[[:space:]]*lib(GL|GLX|GLU|OpenGL|EGL|GLdispatch)\.so'
  shift
fi
[ $# -ge 1 ] || { echo "usage: no_display_libraries.sh [--gl-only] PROGRAM..." >&2; exit 2; }
status=0
for program in "$@"; do
  if ! libraries=$(ldd "$program"); then
    echo "ldd failed on $program" >&2
    exit 1
  fi
  found=$(printf '%s\n' "$libraries" | grep -E "$pattern" || true)
  if [ -n "$found" ]; then
    echo "$program loads:" >&2
    printf '%s\n' "$found" >&2
    status=1
  fi
done
exit $status
