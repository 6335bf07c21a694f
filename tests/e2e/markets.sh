#!/bin/bash
# Three markets on one board, on Thursday 12 March 2026 at 21:30 UTC, with
# Twelve Data on the providers' stand-in: VOD.L, EUR/USD and BTC/USD typed
# into the table, the program closed and started again. The table still
# holds "EUR/USD" as typed, and the board, opened from it with Ctrl+B, shows
# each symbol with its own market's session and state (copied with Ctrl+C):
# London closed since 16:30 with Thursday's levels; the currency day
# Friday's since 17:00 New York, open, with Thursday's levels; crypto's UTC
# day still Thursday, open, with Wednesday's levels; each open pair with
# where its session opened.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/markets
mkdir -p "$art"
board="Tallowick Level Board"
store="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"
symbols=(VOD.L EUR/USD BTC/USD)

start_xvfb
start_wm
start_standin "$art/standin.log"
rows=()
for n in 2 3 4; do rows+=("|#calcTable tr:nth-child($n) td.symbol input"); done
mapfile -t places < <(probe "Tallowick Calculator Table" "${rows[@]}")

store_provider_settings twelvedata
start() {
    TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port \
        start_main faketime '2026-03-12 21:30:00' "$TALLOWICK_BIN"
    open_table "$win"
}
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }

start
for i in 0 1 2; do
    read -r x y <<<"${places[$i]}"
    click_in_window "$tbl" "$x" "$y"
    xdotool type --delay 50 "${symbols[$i]}"
    xdotool key Tab
done
close_window "Tallowick Calculator Table"
wait_for 5 window_hidden "Tallowick Calculator Table" || fail "the table window did not close"
menu_pick "$win" alt+f e
expect_clean_exit "after typing the symbols"
cp "$store" "$art/store.conf"

start
read -r x y <<<"${places[1]}"
click_in_window "$tbl" "$x" "$y"
xdotool key ctrl+a ctrl+c
wait_for 5 output_is EUR/USD clipboard || fail "after the restart row 2 holds '$(clipboard)', not EUR/USD"

xdotool key ctrl+b
bw=$(wait_window "$board" 10)
# symbol, session and market of each row, once all three have levels.
rows_shown() {
    xdotool windowactivate --sync "$bw" key ctrl+c
    sleep 0.3
    clipboard | awk -F'\t' 'NR > 1 { print $1, $3, $13 }' >"$art/board.txt"
    [ "$(grep -c ' 2026-' "$art/board.txt")" = 3 ]
}
wait_for 20 rows_shown || fail "the board's rows: $(cat "$art/board.txt")"
expected=$'VOD.L 2026-03-12 closed\nEUR/USD 2026-03-12 open, lower\nBTC/USD 2026-03-11 open, under low'
[ "$(cat "$art/board.txt")" = "$expected" ] || fail "the board shows: $(cat "$art/board.txt")"
shoot_window "$bw" "$art/board.png"
close_window "$board"
close_window "Tallowick Calculator Table"
wait_for 5 window_hidden "Tallowick Calculator Table" || fail "the table window did not close"
menu_pick "$win" alt+f e
expect_clean_exit "after the board"
echo PASS
