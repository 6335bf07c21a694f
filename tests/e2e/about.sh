#!/bin/bash
# "&About" blocks input to the other windows until it is closed: with it
# open, a click on the main or the help window's "File" menu, Alt+F sent to
# the main window and typing into the table page change nothing; after a
# click on its "Close" button the very same actions work.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/about
mkdir -p "$art"

main="Tallowick Calculator"
help="Help"
table="Tallowick Calculator Table"

start_xvfb
start_wm
read -r mfx mfy <<<"$(probe "$main" 'menu=&File')"
read -r hfx hfy <<<"$(probe "$help" 'menu=&File')"
read -r sx sy <<<"$(probe "$table" '|#calcTable td.symbol input')"
read -r cx cy <<<"$(probe "About" '#closeButton')"

start_main "$TALLOWICK_BIN"
menu_pick "$win" alt+h h
menu_pick "$win" alt+t Return
# Side by side, so that no click below lands on the About dialog instead.
xdotool windowmove --sync "$win" 0 0
xdotool windowmove --sync "$(wait_window "$help" 5)" 430 0
xdotool windowmove --sync "$(wait_window "$table" 5)" 430 450
wait_painted "$(find_window "$table")"

menu_opens() {
    wait_for 2 popup_open || return 1
    xdotool key Escape
    wait_for 5 popup_closed || fail "a menu stayed open"
}
main_menu_clicked() { click_in_window "$(find_window "$main")" "$mfx" "$mfy"; menu_opens; }
main_menu_keyed() { xdotool key --window "$(find_window "$main")" alt+f; menu_opens; }
help_menu_clicked() { click_in_window "$(find_window "$help")" "$hfx" "$hfy"; menu_opens; }
table_typed_into() {
    local id; id=$(find_window "$table")
    shoot_window "$id" "$art/table-before.png"
    click_in_window "$id" "$sx" "$sy"
    xdotool type --delay 50 Q
    sleep 0.5
    shoot_window "$id" "$art/table-after.png"
    [ "$(pixels_differing "$art/table-before.png" "$art/table-after.png")" != 0 ]
}
actions="main_menu_clicked main_menu_keyed help_menu_clicked table_typed_into"

menu_pick "$win" alt+h a
about=$(wait_window "About" 5)
read -r ax ay < <(window_origin "$about")
read -r aw ah < <(window_size "$about" | tr x ' ')
outside_about() {
    local ox oy
    read -r ox oy < <(window_origin "$(find_window "$1")")
    local x=$((ox + $2)) y=$((oy + $3))
    [ $x -lt $ax ] || [ $x -ge $((ax + aw)) ] || [ $y -lt $ay ] || [ $y -ge $((ay + ah)) ] \
        || fail "the About dialog covers the point $2,$3 of '$1'"
}
outside_about "$main" "$mfx" "$mfy"
outside_about "$help" "$hfx" "$hfy"
outside_about "$table" "$sx" "$sy"

for action in $actions; do
    $action && fail "$action took effect while About was open"
done
window_visible "About" || fail "the About dialog went away"

click_in_window "$about" "$cx" "$cy"
wait_for 5 window_hidden "About" || fail "Close did not close the About dialog"
for action in $actions; do
    $action || fail "$action took no effect after About was closed"
done
echo PASS
