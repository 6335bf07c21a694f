#!/bin/bash
# "Start at Login": ticked in the Tools menu, it writes the desktop's
# autostart entry, which desktop-file-validate accepts and which starts this
# program hidden. Started so on a desktop without a tray, the program maps
# no window but keeps its main window minimised on the task bar; a tray host
# that comes later gets the icon; a second launch brings the window forward;
# unticked in the tray menu, the entry is gone. Started so where a tray
# exists, it shows only its tray icon.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
main="Tallowick Calculator"
entry="$XDG_CONFIG_HOME/autostart/example.tallowick.Calculator.desktop"

# The tray icon's menu, at the icon; picks an entry with key $1.
tray_menu_pick() {
    local tx ty
    read -r tx ty < <(tray_icon_centre)
    xdotool mousemove "$tx" "$ty" sleep 0.1 click 3
    wait_for 5 popup_open || fail "a right click on the tray icon opened no menu"
    sleep 0.3 # the menu takes keys once it has grabbed the keyboard
    xdotool key "$1"
}

# Whether the main window is minimised: made, but left unmapped by the window manager.
iconic_main() { [[ $(xprop -id "$(any_window "$main")" WM_STATE) == *"window state: Iconic"* ]]; }

start_xvfb
start_wm
start_main "$TALLOWICK_BIN"
menu_pick "$win" alt+t l
wait_for 5 test -f "$entry" || fail "Start at Login wrote no autostart entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "$TALLOWICK_BIN --hidden" ] || fail "the entry starts '$exec_line'"
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $validation"
menu_pick "$win" alt+f e
expect_clean_exit "after Start at Login was ticked"

read -r -a started <<<"$exec_line"
start_app "${started[@]}"
wait_for 20 iconic_main || fail "the program started from the entry did not keep its window minimised"
sleep 1
window_hidden "$main" || fail "the program started from the entry showed its window"

start_tray
wait_for 10 has_tray_icon || fail "the tray host that came later got no icon"
"$TALLOWICK_BIN"
wait_window "$main" 10 >/dev/null
tray_menu_pick l
wait_for 5 test ! -e "$entry" || fail "unticking Start at Login left the entry"
tray_menu_pick e
expect_clean_exit "after Start at Login was unticked"

start_app "${started[@]}"
wait_for 20 has_tray_icon || fail "the program started from the entry has no tray icon"
sleep 1
window_hidden "$main" || fail "the program started from the entry showed its window though a tray exists"
[ -z "$(any_window "$main")" ] || fail "the program started from the entry made its window though a tray exists"
tray_menu_pick e
expect_clean_exit "after a start from the entry with a tray"
echo PASS
