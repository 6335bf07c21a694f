#!/bin/bash
# Alerts on a desktop with a notification service and no tray, as stock
# GNOME is: with Watch and Sound on, IBM walked across First Resistance
# gives one Notify call on the session bus, with the alert's text, the
# program's name, its desktop entry and the sound, and offers to open the
# board; nothing else asks for attention. An ActionInvoked for another
# program's notification is ignored; "default" on ours brings up the board,
# active.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/notifications
mkdir -p "$art"
board="Tallowick Level Board"
monitor=$art/monitor.log

start_xvfb
start_wm
start_session_bus
start_notification_service "body actions"
monitor_notifications "$monitor"
start_standin "$art/standin.log"
start_watching_on_standin "sound=true"
walk_ibm 173.50 "$IBM_UP"

# The lines of the first Notify call, and the id the service gave it.
notify_call() { awk '/^(method|signal|error)/ { inside = /member=Notify$/ && !seen++ } inside' "$monitor"; }
notification_id() {
    local serial
    serial=$(notify_call | sed -n '1s/.* serial=\([0-9]*\) .*/\1/p')
    awk -v answer="reply_serial=$serial\$" '$0 ~ answer { getline; print $2 }' "$monitor"
}
wait_for 10 test -n "$(notification_id)" || fail "the notification service was not called or did not answer: $(cat "$monitor")"
call=$(notify_call)
expect_in_call() { grep -qF -- "$1" <<<"$call" || fail "the Notify call lacks $1: $call"; }
expect_in_call 'string "Tallowick Calculator"'
expect_in_call 'string "IBM crossed above First Resistance 173.067 — last 173.50 at '
expect_in_call 'string "Open Level Board"'
desktop_entry=$(grep -A1 'string "desktop-entry"' <<<"$call" | tail -n 1)
[[ $desktop_entry == *'string "example.tallowick.Calculator"' ]] || fail "the desktop-entry hint is $desktop_entry"
sound=$(grep -A1 'string "sound-name"' <<<"$call" | tail -n 1)
[[ $sound == *'string "message-new-instant"' ]] || fail "the sound-name hint is $sound"
sleep 1
[ "$(grep -c 'member=Notify$' "$monitor")" = 1 ] || fail "not one Notify call for one alert: $(cat "$monitor")"
[ -z "$(any_window "$board")" ] || fail "the board came up, or asked for attention, though the service showed the alert"

id=$(notification_id)
notification_action $((id + 1)) default
sleep 1
[ -z "$(any_window "$board")" ] || fail "the board came up for another program's notification"
notification_action "$id" default
bw=$(wait_window "$board" 5)
wait_for 5 output_is "$bw" xdotool getactivewindow || fail "the board came up but not active"
echo PASS
