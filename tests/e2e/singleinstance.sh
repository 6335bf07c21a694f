#!/bin/bash
# A second launch while the program hides in the tray brings the running copy
# back and ends at once; only one tray icon ever exists.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

start_xvfb
start_tray
start_app "$TALLOWICK_BIN"
win=$(wait_window "Tallowick Calculator")
wait_painted "$win"

wait_for 10 has_tray_icon || fail "no tray icon"
read -r tx ty < <(tray_icon_centre)
click_at "$tx" "$ty"
wait_for 5 window_hidden "Tallowick Calculator" || fail "tray click did not hide the main window"

QT_QPA_PLATFORM=xcb "$TALLOWICK_BIN" >>"$APP_LOG" 2>&1 &
second=$!
second_ended() { ! kill -0 "$second" 2>/dev/null; }
wait_for 1 second_ended || fail "the second launch is still running after a second"
code=0
wait "$second" || code=$?
[ "$code" = 0 ] || fail "the second launch ended with $code"

wait_window "Tallowick Calculator" 5 >/dev/null
app_running || fail "the first copy ended"

icons=$(tray_icons | wc -l)
[ "$icons" = 1 ] || fail "$icons tray icons instead of one"
echo PASS
