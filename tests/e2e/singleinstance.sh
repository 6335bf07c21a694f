#!/bin/bash
# A second launch while the program hides in the tray brings the running copy
# back and ends at once; only one tray icon ever exists, and what is typed
# into the table afterwards is kept for the next start.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

table="Tallowick Calculator Table"
start_xvfb
start_tray
start_wm
read -r sx sy <<<"$(probe "$table" '|#calcTable td.symbol input')"
start_main "$TALLOWICK_BIN"

wait_for 10 has_tray_icon || fail "no tray icon"
read -r tx ty < <(tray_icon_centre)
click_at "$tx" "$ty"
wait_for 5 window_hidden "Tallowick Calculator" || fail "tray click did not hide the main window"

QT_QPA_PLATFORM=xcb "$TALLOWICK_BIN" >>"$APP_LOG" 2>&1 &
second=$!
second_ended() { ! kill -0 "$second" 2>/dev/null; }
wait_for 1 second_ended || fail "the second launch is still running after a second"
code=0
wait "$second" || code=$?
[ "$code" = 0 ] || fail "the second launch ended with $code"

wait_window "Tallowick Calculator" 5 >/dev/null
app_running || fail "the first copy ended"

icons=$(tray_icons | wc -l)
[ "$icons" = 1 ] || fail "$icons tray icons instead of one"

# The one copy left owns the store: a symbol typed now survives a restart.
menu_pick "$win" alt+t Return
tbl=$(wait_window "$table" 5)
wait_painted "$tbl"
click_in_window "$tbl" "$sx" "$sy"
xdotool type --delay 50 MSFT
xdotool key Tab
sleep 0.5
close_window "$table"
wait_for 5 window_hidden "$table" || fail "the table window did not close"
menu_pick "$win" alt+f e
expect_clean_exit
grep -q 'symbol_1=MSFT;' "$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf" \
    || fail "the typed symbol is not in the store"
echo PASS
