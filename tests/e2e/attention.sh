#!/bin/bash
# Alerts on a desktop with neither a tray nor a notification service: with
# Watch on and the main window minimised, watching goes on, and IBM walked
# across First Resistance gives the alert on standard error and the board,
# never opened before, on the task bar asking for attention.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/attention
mkdir -p "$art"
board="Tallowick Level Board"

start_xvfb
start_wm
start_session_bus
start_standin "$art/standin.log"
start_watching_on_standin
xdotool windowminimize --sync "$win"
walk_ibm 173.50 "$IBM_UP"
wait_for 5 test -n "$(any_window "$board")" || fail "the board was not put on the task bar"
bw=$(any_window "$board")
wait_for 5 demands_attention "$bw" || fail "the board does not ask for attention: $(xprop -id "$bw" _NET_WM_STATE)"
window_hidden "$board" || fail "the board came to the front by itself"
echo PASS
