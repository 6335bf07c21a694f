#!/bin/bash
# Which session the prices are of, as a trader sees it on Friday 13 March
# 2026, noon in New York, with Tiingo chosen and the providers' stand-in
# serving bars up to 12 March: "Get Prices" for IBM on the calculator shows
# "Prices of 2026-03-12" under the prices, and "Get Stock Prices" on the
# table, for IBM and MSFT, shows it once above the table, each exactly as
# the page draws that line.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/session
mkdir -p "$art"
main="Tallowick Calculator"
table="Tallowick Calculator Table"

start_xvfb
start_wm
# Where to type and click, where each page's session line lies, and the
# line as the page draws it, cut out of a picture of the view.
{ read -r sx sy; read -r gx gy; read -r -a calc_line; read -r vx vy _; } <<<"$(probe "$main" \
    'iframeMain|#symbol' 'iframeMain|#symb_get' "run=iframeMain|showSession('2026-03-12')" \
    'rect=iframeMain|#priceSession' shot="$art/calc-reference.png")"
crop "$art/calc-reference.png" "$art/calc-line.png" $((calc_line[0] - vx)) $((calc_line[1] - vy)) \
    "${calc_line[2]}" "${calc_line[3]}"
{ read -r r1x r1y; read -r r2x r2y; read -r bx by; read -r -a table_line; read -r tx ty _; } <<<"$(probe "$table" \
    '|#calcTable tr:nth-child(2) td.symbol input' '|#calcTable tr:nth-child(3) td.symbol input' \
    "|input[value='Get Stock Prices']" \
    "run=|getTable().rows[1].session = '2026-03-12'; cellInput(1, 1).value = '1'; showSessions();" \
    'rect=|#tableSession' shot="$art/table-reference.png")"
crop "$art/table-reference.png" "$art/table-line.png" $((table_line[0] - tx)) $((table_line[1] - ty)) \
    "${table_line[2]}" "${table_line[3]}"

start_standin "$art/standin.log"
start_main_on_standin
xdotool windowactivate --sync "$win"
click_in_window "$win" "$sx" "$sy"
xdotool type --delay 50 IBM
click_in_window "$win" "$gx" "$gy"
calc_shows() { shows_picture "$win" "$art/calc-line.png" "${calc_line[@]}"; }
wait_for 15 calc_shows || fail "Get Prices does not show the session of 12 March"

menu_pick "$win" alt+t Return
tbl=$(wait_window "$table" 5)
wait_painted "$tbl"
click_in_window "$tbl" "$r1x" "$r1y"
xdotool type --delay 50 IBM
click_in_window "$tbl" "$r2x" "$r2y"
xdotool type --delay 50 MSFT
click_in_window "$tbl" "$bx" "$by"
table_shows() { shows_picture "$tbl" "$art/table-line.png" "${table_line[@]}"; }
wait_for 15 table_shows || fail "Get Stock Prices does not show the session of 12 March"

for symbol in IBM MSFT; do
    requests=$(grep -c "^/tiingo/daily/$symbol/prices?" "$art/standin.log" || true)
    [ "$requests" = 1 ] || fail "$requests requests to the provider for $symbol"
done
close_window "$table"
wait_for 5 window_hidden "$table" || fail "the table window stayed open"
menu_pick "$win" alt+f e
expect_clean_exit "after both pages' prices"
echo PASS
