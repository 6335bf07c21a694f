#!/bin/bash
# A symbol typed into row 1 of the table and never left (no Tab, no click
# elsewhere) is stored whichever way the program is left: the table window
# closed; "&Exit" with the table open, then the table closed; the tray icon
# hiding both windows, then the tray's "&Exit"; SIGTERM, as a logout sends
# it, with the table open (exit code 0). Each start shows in the box the
# symbol that the run before typed. Last, a stored row count of ten million
# starts the program as usual, and loading leaves it stored as it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT

main="Tallowick Calculator"
table="Tallowick Calculator Table"
store="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"

start_xvfb
start_tray
start_wm
read -r sx sy <<<"$(probe "$table" '|#calcTable td.symbol input')"

open_table() {
    start_main "$TALLOWICK_BIN"
    wait_for 10 has_tray_icon || fail "no tray icon"
    menu_pick "$win" alt+t Return
    tbl=$(wait_window "$table" 5)
    wait_painted "$tbl"
}

stored_symbol() { sed -n 's/.*@ByteArray(symbol_1=\([^;)]*\).*/\1/p' "$store" 2>/dev/null; }
stored_is() { [ "$(stored_symbol)" = "$1" ]; }
clipboard_is() { [ "$(timeout 5 xclip -o -selection clipboard)" = "$1" ]; }

# Selects all of row 1's symbol box with real keys and, if $1 is given,
# checks by copying that it holds $1.
select_symbol() {
    click_in_window "$tbl" "$sx" "$sy"
    xdotool key ctrl+a
    [ -z "$1" ] && return
    xdotool key ctrl+c
    wait_for 5 clipboard_is "$1" || fail "row 1 shows '$(timeout 5 xclip -o -selection clipboard)', not '$1'"
}

tray_click() {
    local tx ty
    read -r tx ty < <(tray_icon_centre)
    sleep 1 # apart from the click before, or it is a double click
    xdotool mousemove "$tx" "$ty" sleep 0.1 click "$1"
}

both_hidden() { window_hidden "$main" && window_hidden "$table"; }

leave_by() {
    case $1 in
    close)
        close_window "$table"
        wait_for 10 stored_is "$2" || fail "closing the table stored '$(stored_symbol)'"
        menu_pick "$win" alt+f e
        ;;
    exit)
        menu_pick "$win" alt+f e
        wait_for 5 window_hidden "$main" || fail "Exit did not close the main window"
        wait_for 10 stored_is "$2" || fail "Exit with the table open stored '$(stored_symbol)'"
        close_window "$table"
        ;;
    tray)
        tray_click 1
        wait_for 5 both_hidden || fail "the tray click did not hide both windows"
        wait_for 10 stored_is "$2" || fail "hiding by the tray stored '$(stored_symbol)'"
        tray_click 3
        wait_for 5 popup_open || fail "no tray menu"
        sleep 0.3 # the menu takes keys once it has grabbed the keyboard
        xdotool key e # "&Exit"
        ;;
    term)
        kill -TERM "$APP_PID"
        ;;
    esac
    expect_clean_exit "after leaving by $1"
    stored_is "$2" || fail "leaving by $1 stored '$(stored_symbol)', not '$2'"
}

previous=
for case in close:KO exit:IBM tray:MSFT term:XOM; do
    way=${case%%:*} symbol=${case#*:}
    open_table
    select_symbol "$previous"
    xdotool type --delay 50 "$symbol"
    leave_by "$way" "$symbol"
    previous=$symbol
done

open_table
select_symbol "$previous"
leave_by term "$previous"

sed -i 's/@ByteArray(rowCount=10;/@ByteArray(rowCount=10000000;/' "$store"
open_table
select_symbol "$previous"
leave_by term "$previous"
grep -q '@ByteArray(rowCount=10000000;' "$store" || fail "loading rewrote the stored row count"
echo PASS
