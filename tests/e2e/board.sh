#!/bin/bash
# The level board as a trader uses it on Friday 13 March 2026, 10:00 in New
# York, with the providers' stand-in: with Tiingo chosen, two symbols typed
# into the table and Ctrl+B pressed there, in a field, open the board with
# both (its one request for live prices names them in the table's order).
# The stand-in walks IBM's price across First Resistance (173.067 from
# Thursday's bar) and back, with F5 on the board between the steps: the
# first price sets the sides, then one alert line each way on standard
# error, in order, and a tray message. The board's picture is left among the
# artifacts (board.png, the README's). Then watching from the tray with
# Twelve Data: the board never opened and the main window hidden, the same
# walk gives the same two alerts by the clock alone.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/board
mkdir -p "$art"
main="Tallowick Calculator"
table="Tallowick Calculator Table"
board="Tallowick Level Board"
up="Alert: IBM crossed above First Resistance 173.067 (last 173.500)"
down="Alert: IBM crossed below First Resistance 173.067 (last 172.800)"

start_xvfb
start_tray
start_wm
{ read -r r1x r1y; read -r r3x r3y; } <<<"$(probe "$table" \
    '|#calcTable tr:nth-child(2) td.symbol input' '|#calcTable tr:nth-child(4) td.symbol input')"

: >"$art/standin.log" # no earlier run's port
"$QUOTE_PROVIDER_STANDIN" >>"$art/standin.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q '^listening on ' "$art/standin.log" || fail "the providers' stand-in did not start"
standin=http://127.0.0.1:$(sed -n 's/^listening on 127\.0\.0\.1://p' "$art/standin.log")
set_price() { curl -sf "$standin/standin/live?symbol=$1&price=$2" >/dev/null; }
asked() { grep -c "$1" "$art/standin.log" || true; }
alerts() { grep '^Alert: ' "$APP_LOG" || true; }
alerted() { [ "$(alerts)" = "$1" ]; }

store_provider_settings tiingo
set_price IBM 172.80
set_price MSFT 167.50 # below its lowest level

TZ=UTC TALLOWICK_QUOTES_URL=$standin start_main faketime '2026-03-13 14:00:00' "$TALLOWICK_BIN"
wait_for 10 has_tray_icon || fail "no tray icon"

# The table: IBM in row 1, MSFT in row 3, each field left with Tab.
open_table "$win"
click_in_window "$tbl" "$r1x" "$r1y"
xdotool type --delay 50 IBM
xdotool key Tab
click_in_window "$tbl" "$r3x" "$r3y"
xdotool type --delay 50 MSFT
xdotool key Tab ctrl+b
bw=$(wait_window "$board" 10)
wait_for 10 grep -qx '/iex/?tickers=IBM,MSFT' "$art/standin.log" \
    || fail "the board asked no live prices for the table's symbols: $(grep iex "$art/standin.log")"
sleep 1 # the answer reaches the board

# F5 on the board once the price is set; $1: live requests so far.
step() {
    set_price IBM "$2"
    xdotool windowactivate --sync "$bw" key F5
    wait_for 10 output_above "$1" asked '^/iex/' || fail "F5 asked nothing"
}
step 1 173.50
wait_for 10 alerted "$up" || fail "no alert up across First Resistance: $(alerts)"
wait_for 5 tray_message_shown || fail "no tray message for the alert"
shoot_window root "$art/tray-message.png"
step 2 172.80
wait_for 10 alerted "$up"$'\n'"$down" || fail "not one alert each way, in order: $(alerts)"
wait_for 15 tray_message_gone || fail "the tray message stayed"
shoot_window "$bw" "$art/board.png"

close_window "$board"
close_window "$table"
wait_for 5 window_hidden "$table" || fail "the table window did not close"
menu_pick "$win" alt+f e
expect_clean_exit "after the board with Tiingo"

# Watching from the tray: Twelve Data, IBM alone in the table.
store_ibm_settings twelvedata "[LevelBoard]
watch=true"
: >"$APP_LOG"
set_price IBM 172.80
TZ=UTC TALLOWICK_QUOTES_URL=$standin start_main faketime '2026-03-13 14:05:00' "$TALLOWICK_BIN"
wait_for 10 has_tray_icon || fail "no tray icon"
read -r tx ty < <(tray_icon_centre)
click_at "$tx" "$ty"
wait_for 5 window_hidden "$main" || fail "the tray click did not hide the main window"
wait_for 10 output_above 0 asked '^/quote?symbol=IBM$' || fail "watching asked no live price"
sleep 1
set_price IBM 173.50
# Twelve Data's 800 credits a day, spread over the session: a request every 39 s.
wait_for 60 alerted "$up" || fail "watching gave no alert up: $(alerts)"
wait_for 5 tray_message_shown || fail "no tray message while watching"
set_price IBM 172.80
wait_for 60 alerted "$up"$'\n'"$down" || fail "watching gave not one alert each way: $(alerts)"
window_hidden "$board" || fail "watching opened the board"
xdotool mousemove "$tx" "$ty" sleep 0.1 click 3
wait_for 5 popup_open || fail "a right click on the tray icon opened no menu"
sleep 0.3 # the menu takes keys once it has grabbed the keyboard
xdotool key e # "&Exit"
expect_clean_exit "after watching from the tray"
echo PASS
