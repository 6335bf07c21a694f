#!/bin/bash
# The pivot methods page as a person uses it: "Menu", "Pivot Methods",
# yesterday's prices typed in, the Central Pivot Range picked from the list;
# the column of levels and the range's width look exactly as the engine draws
# that method for these prices, with the top central pivot and the width
# being the figures worked out by hand. The choice is still there after the
# program has been closed and started again. The longest column, Traditional's,
# fits the page with the links under it.
# Leaves the picture as the README's screenshot (methods.png among the
# artifacts).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/methods
mkdir -p "$art"
storage="$XDG_DATA_HOME/Tallowick/Tallowick Calculator/LocalStorage"

start_xvfb
start_wm
show() {
    echo "run=iframeMain|var f = document.forms.methodsData; f.O.value = '24.50';" \
         "f.H.value = '25.40'; f.L.value = '24.10'; f.C.value = '25.00';" \
         "document.getElementById('method').value = '$1'; showLevels();"
}
# The text of element $1 written over as $2: the reference then holds the
# figure worked out by hand where the engine's own would be.
by_hand() { echo "document.getElementById('$1').textContent = '$2';"; }
answers=$(probe "Tallowick Calculator" 'iframeMain|a[href="menu.html"]' \
        "run=iframeMain|location.href = 'menu.html'" 'iframeMain|#methodsLink' \
        "run=iframeMain|location.href = 'methods.html'" \
        'iframeMain|#O' 'iframeMain|#H' 'iframeMain|#L' 'iframeMain|#C' 'iframeMain|#method' \
        'iframeMain|#methodName' \
        "$(show tallowick)" shot="$art/tallowick-reference.png" \
        "$(show cpr) $(by_hand TC 24.917) $(by_hand cprWidth 'CPR width 0.67%')" \
        shot="$art/cpr-reference.png" \
        "$(show traditional)" 'cut=iframeMain|td, a') || fail "the probe could not measure the page"
{
    read -r mx my; read -r px py
    read -r ox oy; read -r hx hy; read -r lx ly; read -r cx cy; read -r sx sy; read -r nx ny
    read -r vx vy _ _; read -r _
} <<<"$answers"
# Traditional's eleven levels are the longest column; nothing scrolls the page
# for a person, so it and the links under it must fit the frame whole.
clipped=$(sed -n '11,$p' <<<"$answers")
[ -z "$clipped" ] || fail "not whole in the frame with Traditional's column: ${clipped//$'\n'/ }"

# The method's name and its column, the range's width below the CPR's, and
# nothing of the links under them.
declare -A depth=([tallowick]=230 [cpr]=256)
column() { crop "$2" "$3" $((nx - 140 - ${4:-0})) $((ny - 12 - ${5:-0})) 280 "${depth[$1]}"; }
for method in tallowick cpr; do
    column $method "$art/$method-reference.png" "$art/$method-column-reference.png" "$vx" "$vy"
done
shows() {
    shoot_window "$win" "$art/window.png"
    column "$1" "$art/window.png" "$art/column.png"
    [ "$(pixels_differing "$art/column.png" "$art/$1-column-reference.png")" = 0 ]
}

open_methods_page() {
    start_main "$TALLOWICK_BIN"
    xdotool windowactivate --sync "$win"
    click_to_page "$mx" "$my"
    click_to_page "$px" "$py"
    for entry in "$ox $oy 24.50" "$hx $hy 25.40" "$lx $ly 24.10" "$cx $cy 25.00"; do
        read -r x y text <<<"$entry"
        click_in_window "$win" "$x" "$y"
        xdotool type --delay 20 "$text"
    done
}

open_methods_page
wait_for 10 shows tallowick || fail "a first start does not show the calculator's own levels"
[ "$(pixels_differing "$art/tallowick-reference.png" "$art/cpr-reference.png")" -gt 1000 ] \
    || fail "the Tallowick and Central Pivot Range pages look alike"

# The Central Pivot Range is the last entry of the list.
click_in_window "$win" "$sx" "$sy"
wait_for 5 popup_open || fail "the method list did not open"
sleep 0.3 # the list takes keys once it has grabbed the keyboard
xdotool key End Return
wait_for 5 popup_closed || fail "the method list stayed open"
wait_for 10 shows cpr || fail "choosing the Central Pivot Range does not show its levels and width"

menu_pick "$win" alt+f e
expect_clean_exit "after choosing a method"
ls "$storage"/*.localstorage >/dev/null 2>&1 || fail "nothing was stored in $storage"

open_methods_page
wait_for 10 shows cpr || fail "after the restart the page does not show the Central Pivot Range"
shoot_window "$win" "$art/methods.png"
echo PASS
