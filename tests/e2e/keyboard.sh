#!/bin/bash
# A stock's levels from start-up by keys alone: IBM typed at once and Enter
# fill the three prices with the providers' stand-in's bar of 12 March 2026
# (read back by Tab, which walks the page in reading order, and the
# clipboard); Enter in a price box calculates, and a price typed over the
# close and Enter change the pivot. The table opens with the keyboard in its
# first symbol box, where Enter fetches that row, and Ctrl+W closes it;
# Escape closes the help window, the About dialog and the Quote Source
# dialog; Ctrl+Q ends the program with exit code 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/keyboard
mkdir -p "$art"
main="Tallowick Calculator"
table="Tallowick Calculator Table"

start_xvfb
start_wm
read -r dx dy <<<"$(probe "$main" 'iframeMain|#D')"

start_standin "$art/standin.log"
start_main_on_standin

clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# Whether the field with the keyboard holds $1, by copying all of it; $2
# names the field.
field_is() {
    xdotool key ctrl+a ctrl+c
    wait_for 5 clipboard_is "$1" || fail "$2 holds '$(clipboard)', not '$1'"
}
pivot_differs_from() {
    shoot_field "$win" "$dx" "$dy" "$art/pivot-now.png"
    [ "$(pixels_differing "$1" "$art/pivot-now.png")" -gt 20 ]
}

shoot_field "$win" "$dx" "$dy" "$art/pivot-empty.png"
xdotool type --delay 50 IBM
xdotool key Return
wait_for 15 grep -q '^/tiingo/daily/IBM/prices?' "$art/standin.log" \
    || fail "Enter in the symbol box asked nothing for IBM"
field_is IBM "the symbol box"
# Get Prices and the three headings' links come first.
xdotool key Tab Tab Tab Tab Tab
field_is 172.75 "Yesterday's High"
xdotool key Tab
field_is 170.50 "Yesterday's Low"
xdotool key Tab
field_is 172.10 "Yesterday's Close"
pivot_differs_from "$art/pivot-empty.png" && fail "levels shown before anything asked for them"

xdotool key Return
wait_for 10 pivot_differs_from "$art/pivot-empty.png" || fail "Enter in a price box showed no pivot"
cp "$art/pivot-now.png" "$art/pivot-fetched.png"
xdotool key ctrl+a
xdotool type --delay 50 180
xdotool key Return
wait_for 10 pivot_differs_from "$art/pivot-fetched.png" \
    || fail "a close typed over the fetched one and Enter left the pivot as it was"

# Tools, "Calc Table".
menu_pick "$win" alt+t Return
wait_painted "$(wait_window "$table" 5)"
xdotool type --delay 50 MSFT
xdotool key Return
wait_for 15 grep -q '^/tiingo/daily/MSFT/prices?' "$art/standin.log" \
    || fail "Enter in the table's first symbol box asked nothing for MSFT"
xdotool key ctrl+w
wait_for 5 window_hidden "$table" || fail "Ctrl+W did not close the table"

# Escape closes each window that the menus open: "&Help" and "&About" under
# "&Help", "Quote Source…" (the second entry) under "&Tools".
for case in "alt+h:h:Help" "alt+h:a:About" "alt+t:Down Return:Quote Source"; do
    IFS=: read -r menu keys title <<<"$case"
    xdotool windowactivate --sync "$win" key "$menu"
    wait_for 5 popup_open || fail "$menu opened no menu"
    sleep 0.3 # the menu takes keys once it has grabbed the keyboard
    xdotool key $keys
    wait_window "$title" 5 >/dev/null
    xdotool key Escape
    wait_for 5 window_hidden "$title" || fail "Escape did not close '$title'"
done

xdotool windowactivate --sync "$win" key ctrl+q
expect_clean_exit "after Ctrl+Q"
echo PASS
