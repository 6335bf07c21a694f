#!/bin/bash
# A keyring that does not answer, as one waiting for its user to unlock it,
# holds neither the start nor the end: with it stopped, the main window comes
# up, "Get Prices" waits for the key no longer than its time limit, and
# SIGTERM sent during that wait, as a logout sends it, still ends the program
# cleanly.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
keyring_pid=
# A stopped process never ends on SIGTERM: it is let go on first.
cleanup() {
    [ -z "$keyring_pid" ] || kill -CONT "$keyring_pid" 2>/dev/null || true
    stop_all
}
trap cleanup EXIT
settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"

start_xvfb
start_wm
{ read -r sx sy; read -r gx gy; } <<<"$(probe "Tallowick Calculator" 'iframeMain|#symbol' 'iframeMain|#symb_get')"

# A session bus of our own, and GNOME Keyring on it with an unlocked keyring.
start_session_bus
printf keyring-password | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
E2E_PIDS+=("$keyring_pid")
wait_for 20 bus_name_owned org.freedesktop.secrets || fail "the keyring did not start"
kill -STOP "$keyring_pid"

mkdir -p "$(dirname "$settings")"
printf '[QuoteSource]\nprovider=tiingo\n' >"$settings"
start_main "$TALLOWICK_BIN"

click_in_window "$win" "$sx" "$sy"
xdotool type --delay 50 IBM
click_in_window "$win" "$gx" "$gy"
sleep 1
app_running || fail "the program ended before SIGTERM"
kill -TERM "$APP_PID"
expect_clean_exit "after SIGTERM while waiting for the keyring"
grep -q "The keyring has not answered" "$APP_LOG" || fail "Get Prices did not wait for the keyring"
echo PASS
