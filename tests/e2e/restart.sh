#!/bin/bash
# The table keeps its symbols and its row count across a restart, as a person
# would check: "Calc Table" from "&Tools", a symbol typed into row 1, Tab,
# "Add Row", every window closed; at the next start the settings file holds
# the eleven rows and the symbol, and the table shows them.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/restart
mkdir -p "$art"

main="Tallowick Calculator"
table="Tallowick Calculator Table"
store="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"
symbol="BRK A"
price_colour="#CEF1FF" # the empty "Yesterday's High" boxes, one per row
symbol_colour="#B8B8FE"

start_xvfb
start_wm
{ read -r sx sy; read -r ax ay; read -r bx by; } <<<"$(probe "$table" \
    '|#calcTable td.symbol input' '|#calcTable td.A input' '|input[value="Add Row"]')"

open_table() {
    start_app "$TALLOWICK_BIN"
    win=$(wait_window "$main")
    wait_painted "$win"
    menu_pick "$win" alt+t Return
    tbl=$(wait_window "$table" 5)
    wait_painted "$tbl"
}

# Rows are counted by their boxes down the "Yesterday's High" column.
rows_in() { colour_runs "$1" "$ax" "$price_colour" | wc -l; }
# Row 1's symbol box, measured in the fresh table where it is empty: its
# height is that of row 1's price box, its width that of its own colour.
symbol_box() {
    local top bottom left right
    read -r top bottom < <(colour_runs "$art/fresh.png" "$ax" "$price_colour")
    /usr/bin/convert "$art/fresh.png" -crop "100000x1+0+$sy" +repage -transpose "$art/row1.png"
    read -r left right < <(colour_runs "$art/row1.png" 0 "$symbol_colour" | awk -v x="$sx" '$1 <= x && x <= $2')
    crop "$1" "$2" "$left" "$top" $((right - left + 1)) $((bottom - top + 1))
}

open_table
shoot_window "$tbl" "$art/fresh.png"
[ "$(rows_in "$art/fresh.png")" = 10 ] || fail "a fresh table shows $(rows_in "$art/fresh.png") rows, not 10"
click_in_window "$tbl" "$sx" "$sy"
xdotool type --delay 50 "$symbol"
xdotool key Tab
click_in_window "$tbl" "$bx" "$by"
grown() { shoot_window "$tbl" "$art/before-restart.png"; [ "$(rows_in "$art/before-restart.png")" = 11 ]; }
wait_for 5 grown || fail "Add Row did not give 11 rows"
close_window "$table"
wait_for 5 window_hidden "$table" || fail "the table window did not close"
menu_pick "$win" alt+f e
expect_clean_exit

# The store: the cookies' name=value pairs, in the page's order.
cp "$store" "$art/store.conf"
expected=$(printf 'rowCount=11\nsymbol_1=BRK%%20A\n'; for k in $(seq 2 11); do echo "symbol_$k="; done)
stored=$(grep -o '@ByteArray([^;]*' "$store" | cut -c12-)
[ "$stored" = "$expected" ] || fail "the store holds: $stored"

open_table
# The table opens with row 1's symbol selected for typing over; Tab leaves
# the box, as it was left before the restart.
xdotool key Tab
shoot_window "$tbl" "$art/after-restart.png"
[ "$(rows_in "$art/after-restart.png")" = 11 ] \
    || fail "after the restart the table shows $(rows_in "$art/after-restart.png") rows, not 11"
for shot in fresh before-restart after-restart; do
    symbol_box "$art/$shot.png" "$art/$shot-symbol.png"
done
[ "$(pixels_differing "$art/after-restart-symbol.png" "$art/before-restart-symbol.png")" = 0 ] \
    || fail "row 1's symbol looks different after the restart"
[ "$(pixels_differing "$art/after-restart-symbol.png" "$art/fresh-symbol.png")" -gt 20 ] \
    || fail "row 1's symbol box is empty after the restart"
echo PASS
