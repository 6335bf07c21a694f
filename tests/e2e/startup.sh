#!/bin/bash
# Start-up as a person meets it: the main window and the tray icon appear,
# the other windows stay hidden, and nothing is written on stdout or stderr.
# Then a first showing of every window and the way out, equally quiet.
#
# What the platform itself prints was measured here (Xvfb, trayer, openbox,
# Qt's xcb plugin, a private runtime directory): nothing during start-up or
# while windows are shown. Only after the About dialog has been closed, in
# about one run in six, Qt's xcb plugin reports a BadWindow error for a
# TranslateCoords request on the window manager's frame of that dialog (or a
# window inside that frame), which the window manager has already destroyed.
# That line, for exactly those windows, is the one allowed; any other line is
# a fault.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

quiet() { [ ! -s "$APP_LOG" ] || fail "the program wrote output $1"; }

# The window manager's frames around window $1, in decimal: its ancestors
# below the root window.
frames_of() {
    local w=$1 parent
    while parent=$(xwininfo -children -id "$w" | awk '/Parent window id:/ && !/root window/ {print $4}') \
            && [ -n "$parent" ]; do
        echo $((parent))
        w=$parent
    done
}

# The window manager's frame around window $1 and every window inside it, in
# decimal.
frame_windows_of() {
    local top
    top=$(frames_of "$1" | tail -n 1)
    [ -n "$top" ] || return 0
    echo "$top"
    xwininfo -tree -id "$top" | awk '/^ +0x[0-9a-f]+ / {print $1}' |
        while read -r id; do echo $((id)); done
}

# The output without the platform's report about one of the frames $2...
without_frame_errors() {
    local log=$1; shift
    local frames=" $* "
    while IFS= read -r line; do
        if [[ $line =~ ^qt\.qpa\.xcb:\ QXcbConnection:\ XCB\ error:\ 3\ \(BadWindow\),\ sequence:\ [0-9]+,\ resource\ id:\ ([0-9]+),\ major\ code:\ 40\ \(TranslateCoords\),\ minor\ code:\ 0$ ]] \
                && [[ $frames == *" ${BASH_REMATCH[1]} "* ]]; then
            continue
        fi
        printf '%s\n' "$line"
    done <"$log"
}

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
about_frames=$(frame_windows_of "$(wait_window "About" 5)")
[ -n "$about_frames" ] || fail "the About dialog has no frame of the window manager"
sleep 1
quiet "while showing its windows"

for title in "About" "Help" "Tallowick Calculator Table"; do
    close_window "$title"
    wait_for 5 window_hidden "$title" || fail "'$title' did not close"
done
menu_pick "$win" alt+f e
expect_clean_exit
unexpected=$(without_frame_errors "$APP_LOG" $about_frames)
[ -z "$unexpected" ] || fail "the program wrote output on the way out (About frame windows: $about_frames): $unexpected"
echo PASS
