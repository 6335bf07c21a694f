#!/bin/bash
# A notification service that owns its name on the session bus but never
# answers, as a hung one: with Watch on, IBM walked across First Resistance
# gives the alert on standard error, and while the call waits the windows
# take keys at once (Ctrl+B brings up the board within a second). Once the
# call is given up, the alert goes the other way (no tray here: the board
# asks for attention), and the walk back gives the next alert.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
notifyd_pid=
# A stopped process never ends on SIGTERM: it is let go on first.
cleanup() {
    [ -z "$notifyd_pid" ] || kill -CONT "$notifyd_pid" 2>/dev/null || true
    stop_all
}
trap cleanup EXIT
art=${E2E_ARTIFACTS:-/tmp}/silentservice
mkdir -p "$art"
board="Tallowick Level Board"

start_xvfb
start_wm
start_session_bus
start_notification_service "body actions"
kill -STOP "$notifyd_pid"
start_standin "$art/standin.log"
start_watching_on_standin
walk_ibm 173.50 "$IBM_UP"
xdotool windowactivate --sync "$win" key ctrl+b
wait_for 1 window_visible "$board" || fail "Ctrl+B was not handled within a second while the service was called"
bw=$(find_window "$board")
xdotool windowactivate --sync "$bw" key Escape
wait_for 5 window_hidden "$board" || fail "Escape did not close the board"
wait_for 20 demands_attention "$bw" || fail "the alert was lost with the service that never answered"
walk_ibm 172.80 "$IBM_UP"$'\n'"$IBM_DOWN"
echo PASS
