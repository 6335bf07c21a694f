#!/bin/bash
# A quote source chosen the way a trader would: Tools, "Quote Source…",
# Tiingo and its key typed into the dialog, "Test" shows a bar; then "Get
# Prices" and the table's "Get Stock Prices" fill their fields from the
# providers' stand-in, and a refused key gives INVALID with a tray message
# that says why.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/quotesource
mkdir -p "$art"
main="Tallowick Calculator"
table="Tallowick Calculator Table"
dialog="Quote Source"

start_xvfb
start_tray
start_wm
{ read -r sx sy; read -r gx gy; read -r cx cy; read -r dx dy; } <<<"$(probe "$main" \
    'iframeMain|#symbol' 'iframeMain|#symb_get' 'iframeMain|input[value="Calculate"]' 'iframeMain|#D')"
{ read -r px py; read -r kx ky; read -r tx ty; } <<<"$(probe "$dialog" \
    '#providerBox' '#keyEdit' '#testButton')"
{ read -r ts_x ts_y; read -r ta_x ta_y; read -r tg_x tg_y; } <<<"$(probe "$table" \
    '|#calcTable td.symbol input' '|#calcTable td.A input' '|input[value="Get Stock Prices"]')"

start_standin "$art/standin.log"
TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port start_main "$TALLOWICK_BIN"
wait_for 10 has_tray_icon || fail "no tray icon"

# Tools, second entry.
open_dialog() {
    xdotool windowactivate --sync "$win" key alt+t
    wait_for 5 popup_open || fail "alt+t opened no menu"
    sleep 0.3
    xdotool key Down Return
    dlg=$(wait_window "$dialog" 10)
}

# The area of a widget of window $1 around point ($2, $3), saved as $4.
shoot_area() {
    shoot_window "$1" "$art/whole.png"
    crop "$art/whole.png" "$4" $(($2 - 100)) $(($3 - 8)) 200 16
}

open_dialog
click_in_window "$dlg" "$px" "$py"
wait_for 5 popup_open || fail "the provider list did not open"
sleep 0.3
xdotool key Down Return # None, then Tiingo
wait_for 5 popup_closed || fail "the provider list stayed open"
click_in_window "$dlg" "$kx" "$ky"
xdotool type --delay 50 good-key
# The band below the Test button, where the result appears.
result_band() {
    shoot_window "$dlg" "$art/whole.png"
    crop "$art/whole.png" "$1" 0 $((ty + 14)) 400 50
}
result_band "$art/result-before.png"
click_in_window "$dlg" "$tx" "$ty"
tested() { grep -q '^/tiingo/daily/IBM/prices?' "$art/standin.log"; }
wait_for 15 tested || fail "Test asked the stand-in nothing"
# The key travels in a header, never in the address.
! grep -q 'good-key' "$art/standin.log" || fail "the key went out in the address"
bar_shown() {
    result_band "$art/result-after.png"
    [ "$(pixels_differing "$art/result-before.png" "$art/result-after.png")" -gt 200 ]
}
wait_for 10 bar_shown || fail "Test showed nothing"
xdotool key Return
wait_for 5 window_hidden "$dialog" || fail "OK did not close the dialog"

# "Get Prices" for IBM, then "Calculate": levels appear only for numbers.
shoot_field "$win" "$dx" "$dy" "$art/pivot-before.png"
click_in_window "$win" "$sx" "$sy"
xdotool type --delay 50 IBM
click_in_window "$win" "$gx" "$gy"
click_in_window "$win" "$cx" "$cy"
levels_shown() {
    shoot_field "$win" "$dx" "$dy" "$art/pivot-after.png"
    [ "$(pixels_differing "$art/pivot-before.png" "$art/pivot-after.png")" -gt 20 ]
}
wait_for 10 levels_shown || fail "Calculate showed no pivot after Get Prices"

# The table: a symbol typed into row 1, "Get Stock Prices" fills its prices.
open_table "$win"
shoot_area "$tbl" "$ta_x" "$ta_y" "$art/row-before.png"
click_in_window "$tbl" "$ts_x" "$ts_y"
xdotool type --delay 50 MSFT
click_in_window "$tbl" "$tg_x" "$tg_y"
wait_for 15 grep -q '^/tiingo/daily/MSFT/prices?' "$art/standin.log" \
    || fail "Get Stock Prices asked nothing for MSFT"
row_filled() {
    shoot_area "$tbl" "$ta_x" "$ta_y" "$art/row-after.png"
    [ "$(pixels_differing "$art/row-before.png" "$art/row-after.png")" -gt 20 ]
}
wait_for 10 row_filled || fail "Get Stock Prices left row 1 empty"
close_window "$table"

# A refused key: INVALID, and the tray says why.
open_dialog
click_in_window "$dlg" "$kx" "$ky"
xdotool key ctrl+a
xdotool type --delay 50 wrong-key
xdotool key Return
wait_for 5 window_hidden "$dialog" || fail "OK did not close the dialog"
click_in_window "$win" "$sx" "$sy"
xdotool key ctrl+a
xdotool type --delay 50 AAPL
click_in_window "$win" "$gx" "$gy"
wait_for 10 grep -q 'Prices not fetched: Tiingo: the API key was refused (AAPL)' "$APP_LOG" \
    || fail "no warning naming the refused key"
wait_for 10 tray_message_shown || fail "no tray message"
shoot_window root "$art/tray-message.png"
echo PASS
