#!/bin/bash
# The tray icon with a real tray host: a single click hides the main and the
# table window together, the next one shows both again; "&Exit" in the
# icon's menu closes the main window, which, with no other window open, ends
# the program with exit code 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

both_hidden() { window_hidden "Tallowick Calculator" && window_hidden "Tallowick Calculator Table"; }
both_visible() { window_visible "Tallowick Calculator" && window_visible "Tallowick Calculator Table"; }

start_xvfb
start_tray
start_wm
start_main "$TALLOWICK_BIN"
wait_for 10 has_tray_icon || fail "no tray icon"
read -r tx ty < <(tray_icon_centre)

menu_pick "$win" alt+t Return
wait_window "Tallowick Calculator Table" 5 >/dev/null

click_at "$tx" "$ty"
wait_for 5 both_hidden || fail "a tray click did not hide both windows"
sleep 1 # a quicker second click would be a double click
click_at "$tx" "$ty"
wait_for 5 both_visible || fail "the next tray click did not show both windows"

close_window "Tallowick Calculator Table"
wait_for 5 window_hidden "Tallowick Calculator Table" || fail "the table window did not close"
sleep 1
xdotool mousemove "$tx" "$ty" sleep 0.1 click 3
wait_for 5 popup_open || fail "a right click on the tray icon opened no menu"
sleep 0.3 # the menu takes keys once it has grabbed the keyboard
xdotool key e # "&Exit"
wait_for 5 window_hidden "Tallowick Calculator" || fail "the tray menu's Exit did not close the main window"
expect_clean_exit
echo PASS
