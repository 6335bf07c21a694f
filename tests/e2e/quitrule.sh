#!/bin/bash
# The program ends when its last visible window closes, not when the main
# window does: "&Exit" with the table window open keeps it running until the
# table window is closed; hiding the main window by the tray while the help
# window is open and then closing the help window ends it. Exit code 0 both
# times.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

# The program must outlive the main window for a while, with $1 still open.
still_running_with() {
    sleep 1.5
    app_running || fail "the program ended while '$1' was open"
    window_visible "$1" || fail "'$1' closed with the main window"
    has_tray_icon || fail "the tray icon went away"
}

ends_when_closed() {
    close_window "$1"
    expect_clean_exit "after '$1' closed"
}

start_xvfb
start_tray
start_wm

start_main "$TALLOWICK_BIN"
wait_for 10 has_tray_icon || fail "no tray icon"
menu_pick "$win" alt+t Return
wait_window "Tallowick Calculator Table" 5 >/dev/null
menu_pick "$win" alt+f e
wait_for 5 window_hidden "Tallowick Calculator" || fail "Exit did not close the main window"
still_running_with "Tallowick Calculator Table"
ends_when_closed "Tallowick Calculator Table"

start_main "$TALLOWICK_BIN"
wait_for 10 has_tray_icon || fail "no tray icon after the restart"
menu_pick "$win" alt+h h
wait_window "Help" 5 >/dev/null
read -r tx ty < <(tray_icon_centre)
click_at "$tx" "$ty"
wait_for 5 window_hidden "Tallowick Calculator" || fail "the tray click did not hide the main window"
still_running_with "Help"
ends_when_closed "Help"
echo PASS
