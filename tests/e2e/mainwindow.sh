#!/bin/bash
# The main window as a person meets it: fixed size, hidden and restored by
# the tray icon, closed through "&File" / "&Exit" with exit code 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

start_xvfb
start_tray
start_app "$TALLOWICK_BIN"

win=$(wait_window "Tallowick Calculator")
[ "$(window_size "$win")" = 395x573 ] || fail "main window is $(window_size "$win"), not 395x573"
for title in "Tallowick Calculator Table" "Help" "About"; do
    window_visible "$title" && fail "'$title' is visible at start"
done
wait_painted "$win"

wait_for 10 has_tray_icon || fail "no tray icon"
read -r tx ty < <(tray_icon_centre)
click_at "$tx" "$ty"
wait_for 5 window_hidden "Tallowick Calculator" || fail "tray click did not hide the main window"
sleep 1 # a quicker second click would be a double click
click_at "$tx" "$ty"
win=$(wait_window "Tallowick Calculator" 5)
wait_painted "$win"
mkdir -p "${E2E_ARTIFACTS:-/tmp}"
shoot_window "$win" "${E2E_ARTIFACTS:-/tmp}/mainwindow.png"

exit_by_file_menu "$win"
expect_clean_exit
echo "PASS"
