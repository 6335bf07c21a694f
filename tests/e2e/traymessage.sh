#!/bin/bash
# Alerts on a desktop with an XEmbed tray and no notification service: with
# Watch on, IBM walked across First Resistance gives the tray message, as
# before there were desktop notifications; a click on the message brings up
# the board, active.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/traymessage
mkdir -p "$art"
board="Tallowick Level Board"

start_xvfb
start_tray
start_wm
start_session_bus
start_standin "$art/standin.log"
start_watching_on_standin
wait_for 10 has_tray_icon || fail "no tray icon"
walk_ibm 173.50 "$IBM_UP"
wait_for 5 tray_message_shown || fail "no tray message for the alert"
shoot_window root "$art/tray-message.png"
window_hidden "$board" || fail "the board came up by itself"

read -r mx my mw mh < <(popup_geometry message)
click_at $((mx + mw / 2)) $((my + mh / 2))
bw=$(wait_window "$board" 5)
wait_for 5 test "$(xdotool getactivewindow)" = "$bw" || fail "the board came up but not active"
echo PASS
