#!/bin/sh
# Installs the build into a fresh prefix, for the tests of the installed tree.
#   install_prefix.sh BUILD_DIR PREFIX
set -eu
rm -rf "$2"
cmake --install "$1" --prefix "$2" >/dev/null
