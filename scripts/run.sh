#!/bin/bash
# Installs what is missing, builds and starts Tallowick Calculator.
#   run.sh                    start it on the current display
#   run.sh --screenshot FILE [DPI]
#                             start it under a private Xvfb without network
#                             (whose desktop states DPI, if given), save a
#                             screenshot of the main window, and end it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/tallowick-calculator

if [ "${1:-}" = --screenshot ]; then
    [ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 --screenshot FILE [DPI]" >&2; exit 2; }
    "$root/scripts/deps.sh" screenshot
    "$root/scripts/build.sh" --target tallowick-calculator
    out=$(realpath -m "$2")
    exec "$root/scripts/offline.sh" "$root/scripts/screenshot.sh" "$bin" "$out" ${3:+"$3"}
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: run this on a desktop, or try '$0 --screenshot shot.png' for a headless look." >&2
    exit 1
fi
"$root/scripts/deps.sh" build
"$root/scripts/build.sh" --target tallowick-calculator
exec "$bin"
