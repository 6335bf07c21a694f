#!/bin/bash
# Start-up as a person meets it: the main window and the tray icon appear,
# the other windows stay hidden, and the program says nothing on stdout or
# stderr. Measured here (Xvfb, trayer, openbox, Qt's xcb platform, a private
# runtime directory) the platform itself prints nothing either, so any line
# at all is a fault. The same holds for a first showing of every window and
# for the way out.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

quiet() { [ ! -s "$APP_LOG" ] || fail "the program wrote output $1"; }

start_xvfb
start_tray
start_wm
start_app "$TALLOWICK_BIN"
win=$(wait_window "Tallowick Calculator")
wait_for 10 has_tray_icon || fail "no tray icon"
for title in "Tallowick Calculator Table" "Help" "About"; do
    window_visible "$title" && fail "'$title' is visible at start"
done
wait_painted "$win"
# The calculator page asks the maker's site for its message frame once it
# has loaded; give that failure (no network here) time to surface.
sleep 2
quiet "while starting"

menu_pick "$win" alt+t Return
wait_window "Tallowick Calculator Table" 5 >/dev/null
menu_pick "$win" alt+h h
wait_window "Help" 5 >/dev/null
menu_pick "$win" alt+h a
wait_window "About" 5 >/dev/null
sleep 1
quiet "while showing its windows"

for title in "About" "Help" "Tallowick Calculator Table"; do
    close_window "$title"
    wait_for 5 window_hidden "$title" || fail "'$title' did not close"
done
menu_pick "$win" alt+f e
wait_app_exit 10
[ "$APP_EXIT" = 0 ] || fail "program ended with '$APP_EXIT' instead of 0"
quiet "on the way out"
echo PASS
