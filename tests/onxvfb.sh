#!/bin/bash
# Runs a test program on the xcb platform under a private Xvfb, where pages
# lay text out as the program shows it (the offscreen platform lays it out
# wider). The screen is large enough for every window at twice the scale.
set -euo pipefail
source "$(dirname "$0")/e2e/lib.sh"
trap stop_all EXIT
start_xvfb 2600x1800
QT_QPA_PLATFORM=xcb "$@"
