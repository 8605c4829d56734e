#!/bin/sh
# Fails when one of the given programs loads a display, GL or font library:
# the paver, its tests and its tools draw on a software canvas only.
# usage: no_display_libraries.sh PROGRAM...
set -u
[ $# -ge 1 ] || { echo "usage: no_display_libraries.sh PROGRAM..." >&2; exit 2; }
status=0
for program in "$@"; do
  if ! libraries=$(ldd "$program"); then
    echo "ldd failed on $program" >&2
    exit 1
  fi
  found=$(printf '%s\n' "$libraries" |
    grep -E '^[[:space:]]*lib(X11|X11-xcb|xcb|GL|GLX|GLU|OpenGL|EGL|GLdispatch|freetype|fontconfig)\.so' || true)
  if [ -n "$found" ]; then
    echo "$program loads:" >&2
    printf '%s\n' "$found" >&2
    status=1
  fi
done
exit $status
