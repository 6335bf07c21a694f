#!/bin/bash
# The level board never cuts a number. After the close on Friday 13 March
# 2026 (an hour later at 2x, for the board's share of Tiingo's hourly
# limit), IBM in the table: the board opens before any price, then F5 brings a
# price of six digits before the point, far beyond anything IBM's levels
# foresee. The board's row shows the whole of it: "600108.90" drawn as the
# board draws a cell is found in the board's picture, at 1x and 2x.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/boardcells
mkdir -p "$art"
board="Tallowick Level Board"

start_xvfb
start_tray
start_wm
start_standin "$art/standin.log"
standin=http://127.0.0.1:$standin_port
curl -sf "$standin/standin/live?symbol=IBM&price=600108.90" >/dev/null

iex_asked() { grep -c '^/iex/' "$art/standin.log" || true; }

# Whether window $1 shows text $2 whole; its picture is left in $3.
shows_text() {
    shoot_window "$1" "$3"
    QT_SCALE_FACTOR=$scale probe "Tallowick Calculator" "find=$3|$2" >/dev/null 2>&1
}

for scale in 1 2; do
    : >"$APP_LOG"
    store_ibm_settings tiingo
    QT_SCALE_FACTOR=$scale TZ=UTC TALLOWICK_QUOTES_URL=$standin \
        start_main faketime "2026-03-13 2$scale:56:00" "$TALLOWICK_BIN"
    xdotool windowactivate --sync "$win" key ctrl+b
    bw=$(wait_window "$board" 10)
    wait_painted "$bw"
    asked=$(iex_asked)
    xdotool windowactivate --sync "$bw" key F5
    wait_for 10 output_above "$asked" iex_asked \
        || fail "F5 asked no price at ${scale}x"
    sleep 1 # the answer reaches the board
        wait_for 3 shows_text "$bw" 600108.90 "$art/board-$scale.png" \
        || fail "the board at ${scale}x does not show 600108.90 whole (see $art/board-$scale.png)"
    close_window "$board"
    menu_pick "$win" alt+f e
    expect_clean_exit "after the board at ${scale}x"
done
echo PASS
