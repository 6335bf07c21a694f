#!/bin/bash
# With the help window open but covered by the main window, a real click on
# "Pivot" brings the help window to the front and makes it the active window,
# showing the pivot page, where it was and as large as it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/helpfront
mkdir -p "$art"

start_xvfb
start_wm
read -r px py <<<"$(probe "Tallowick Calculator" 'iframeMain|a[href="http://none.none/pivot.html"]')"
read -r vx vy vw vh <<<"$(probe "Help" load=qrc:/help/html/help/pivot.html shot="$art/pivot-reference.png")"

start_main "$TALLOWICK_BIN"
menu_pick "$win" alt+h h
help=$(wait_window "Help" 10)
wait_painted "$help"

# Client windows from the bottom of the stack to the top, in decimal.
stacking() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^.*# //; s/,//g'); do
        echo $((id))
    done
}
on_top() { [ "$(stacking | tail -n 1)" = "$1" ]; }
active() { [ "$(xdotool getactivewindow)" = "$1" ]; }
geometry() { echo "$(window_origin "$1") $(window_size "$1")"; }

# The help window partly under the main window, which has the focus.
xdotool windowmove --sync "$win" 40 40
xdotool windowmove --sync "$help" 200 120
xdotool windowactivate --sync "$win"
wait_for 10 on_top "$win" || fail "the main window did not come over the help window"
wait_for 10 active "$win" || fail "the main window did not become active"
placed=$(geometry "$help")

click_in_window "$win" "$px" "$py"
wait_for 10 on_top "$help" || fail "the help window is not on top after the click: $(stacking | tr '\n' ' ')"
wait_for 10 active "$help" || fail "the help window is not active after the click"

wait_for 10 shows_picture "$help" "$art/pivot-reference.png" "$vx" "$vy" "$vw" "$vh" \
    || fail "the help window does not show the pivot page ($(pixels_differing "$art/pivot-reference-seen.png" "$art/pivot-reference.png") pixels differ)"
[ "$(geometry "$help")" = "$placed" ] || fail "the help window moved or changed size: $placed, now $(geometry "$help")"
echo PASS
