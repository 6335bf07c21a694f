#!/bin/bash
# Two users on one display, each with their own HOME, settings and runtime
# directory, run a copy each: neither launch takes the other for its own.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
other=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-other-user.XXXXXX")
trap 'stop_all; rm -rf "$other"' EXIT

start_xvfb
start_app "$TALLOWICK_BIN"
wait_window "Tallowick Calculator" >/dev/null

mkdir -m 0700 "$other/runtime"
HOME=$other XDG_CONFIG_HOME=$other/config XDG_RUNTIME_DIR=$other/runtime \
    QT_QPA_PLATFORM=xcb "$TALLOWICK_BIN" >>"$APP_LOG" 2>&1 &
E2E_PIDS+=($!)
second=$!

two_windows() { [ "$(xdotool search --onlyvisible --name '^Tallowick Calculator$' | wc -l)" = 2 ]; }
wait_for 10 two_windows || fail "the other user's copy shows no window of its own"
sleep 1
kill -0 "$second" 2>/dev/null || fail "the other user's copy ended"
app_running || fail "the first user's copy ended"
echo PASS
