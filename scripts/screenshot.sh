#!/bin/bash
# screenshot.sh BIN FILE [DPI]: runs BIN under a private Xvfb, on a desktop
# that states DPI as Xft.dpi if given, and saves a screenshot of its main
# window once the calculator page is painted.
set -euo pipefail
bin=$1
out=$2
source "$(dirname "$0")/../tests/e2e/lib.sh"

scratch=$(mktemp -d)
trap 'stop_all; rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"

start_xvfb 2560x1600 # room for the window at 2x and more
[ -z "${3:-}" ] || echo "Xft.dpi: $3" | xrdb -merge
start_app "$bin"
win=$(wait_window "Tallowick Calculator")
wait_painted "$win"
shoot_window "$win" "$out"
echo "Saved $out"
