#!/bin/bash
# The table never cuts a level. At noon in New York on Friday 13 March 2026,
# with Tiingo and the providers' stand-in, IBM typed into the table, "Get
# Stock Prices" and "Calculate": First Resistance, 173.067 from Thursday's
# bar, is found in the window's picture drawn whole as the page draws that
# field's text, at 1x and 2x. Printed to a PDF, IBM's row holds its nine
# levels with three decimals each.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/tablefields
mkdir -p "$art"
rm -f "$art"/*.pdf
table="Tallowick Calculator Table"
symbol='#calcTable tr:nth-child(2) td.symbol input'
resistance='#calcTable tr:nth-child(2) td.E input'

start_xvfb 2560x1600 # the window whole at 2x
start_wm
start_standin "$art/standin.log"

for scale in 1 2; do
    : >"$APP_LOG"
    export QT_SCALE_FACTOR=$scale
    # The probe answers in logical pixels, the screen counts its own.
    points=($(probe "$table" "|$symbol" "|input[value='Get Stock Prices']" "|input[value='Calculate']"))
    read -r sx sy gx gy cx cy <<<"$(for p in "${points[@]}"; do echo $((p * scale)); done | xargs)"
    start_main_on_standin
    open_table "$win"
    click_in_window "$tbl" "$sx" "$sy"
    xdotool type --delay 50 IBM
    click_in_window "$tbl" "$gx" "$gy"
    wait_for 15 grep -q '^/tiingo/daily/IBM/prices?' "$art/standin.log" || fail "IBM was not fetched"
    sleep 0.5 # the row is filled
    click_in_window "$tbl" "$cx" "$cy"
    shows_level() {
        shoot_window "$tbl" "$art/table-$scale.png"
        probe "$table" "page=$art/table-$scale.png|$resistance|173.067" >/dev/null 2>&1
    }
    wait_for 5 shows_level || fail "the table at ${scale}x does not show 173.067 whole (see $art/table-$scale.png)"
    if [ "$scale" = 1 ]; then
        print_to "$tbl" "$art/table.pdf"
        # IBM's is the only row with levels.
        levels=$(tr -s ' \n' '\n\n' <<<"$text" | grep -E '^[0-9]+\.[0-9]{3}$' || true)
        [ "$(wc -l <<<"$levels")" = 9 ] && grep -qx 173.067 <<<"$levels" \
            || fail "the printed table does not hold IBM's nine levels with three decimals: $text"
    fi
    close_window "$table"
    wait_for 5 window_hidden "$table" || fail "the table window did not close"
    menu_pick "$win" alt+f e
    expect_clean_exit "after the table at ${scale}x"
done
echo PASS
