#!/bin/bash
# Alerts on a desktop with an XEmbed tray and no notification service: with
# Watch on, IBM walked across First Resistance gives the tray message, as
# before there were desktop notifications, and nothing else.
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
[ -z "$(any_window "$board")" ] || fail "the board came up, or asked for attention, beside the tray message"
echo PASS
