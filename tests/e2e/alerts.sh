#!/bin/bash
# Alerts beyond the desktop: with a JSON web hook, a mailbox and a Telegram
# bot whose token the server refuses, set up as the Alert Channels dialog
# keeps them (their secrets in a real keyring), IBM walked across First
# Resistance reaches the desktop's notification service, the web hook and
# the mail server, each once, the hook with the crossing's fields; the mail
# goes over STARTTLS with the login encrypted; the refused bot gives one
# warning on the desktop. No secret is in the settings file or the
# program's log, and a restart sends nothing again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/alerts
mkdir -p "$art"
rm -f "$art"/*.log
tests=$(cd "$(dirname "$0")/.." && pwd)
hook_token=tok-e2e-3f9a1c
mail_password=pw-e2e-77b0d2
bot_token=123456:tok-e2e-b07c11
settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"

start_xvfb
start_wm
start_session_bus
start_notification_service "body actions"
monitor_notifications "$art/monitor.log"
printf keyring-password | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_for 20 bus_name_owned org.freedesktop.secrets || fail "the keyring did not start"

"$ALERT_HOOK_STANDIN" --refuse /bot >"$art/hook.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q '^listening on ' "$art/hook.log" || fail "the web hook's stand-in did not start"
hook_port=$(sed -n 's/^listening on 127\.0\.0\.1://p' "$art/hook.log")
"$tests/smtpstandin.py" --port 0 --log "$art/smtp.log" --tls starttls \
    --cert "$tests/fixtures/loopback-cert.pem" --key "$tests/fixtures/loopback-key.pem" \
    --user trader --password "$mail_password" >"$art/smtp.out" 2>&1 &
E2E_PIDS+=($!)
wait_for 20 grep -q '^ready ' "$art/smtp.out" || fail "the mail server did not start: $(cat "$art/smtp.out")"
smtp_port=$(sed -n 's/^ready //p' "$art/smtp.out")

"$E2E_ALERTSECRET" hook1 "http://127.0.0.1:$hook_port/tallowick-$hook_token"
"$E2E_ALERTSECRET" mail1 "$mail_password"
"$E2E_ALERTSECRET" bot1 "$bot_token"
# The mail server's certificate is the tests' own; the bot's API is the
# stand-in too.
export SSL_CERT_FILE=$tests/fixtures/loopback-cert.pem
export TALLOWICK_TELEGRAM_URL=http://127.0.0.1:$hook_port
channels="
[AlertChannels]
1\\id=hook1
1\\kind=json
1\\name=Phone
2\\id=mail1
2\\kind=email
2\\name=Mailbox
2\\host=127.0.0.1
2\\port=$smtp_port
2\\security=starttls
2\\user=trader
2\\from=alerts@example.com
2\\to=me@example.com
3\\id=bot1
3\\kind=telegram
3\\name=Telegram
3\\chatId=4242
size=3"
start_standin "$art/standin.log"
start_watching_on_standin "$channels"
walk_ibm 173.50 "$IBM_UP"

posts() { grep -c '^200 POST ' "$art/hook.log" || true; }
refused() { grep -c '^401 POST /bot' "$art/hook.log" || true; }
mails() { grep -c '^DATA ' "$art/smtp.log" 2>/dev/null || true; }
notifies() { grep -c 'member=Notify$' "$art/monitor.log" || true; }
prices_asked() { grep -c '^/quote?symbol=IBM' "$standin_log" || true; }
wait_for 20 output_above 0 posts || fail "the web hook got nothing: $(cat "$art/hook.log")"
wait_for 30 output_above 0 mails || fail "the mail server got nothing: $(cat "$art/smtp.log" "$APP_LOG" 2>&1)"
wait_for 10 output_above 1 notifies || fail "not both the alert and the refused bot on the desktop: $(cat "$art/monitor.log")"
sleep 3
[ "$(posts)" = 1 ] || fail "not one web hook request for one alert: $(cat "$art/hook.log")"
[ "$(mails)" = 1 ] || fail "not one mail for one alert: $(cat "$art/smtp.log")"
[ "$(refused)" = 1 ] || fail "the refused bot was not asked once: $(cat "$art/hook.log")"
[ "$(notifies)" = 2 ] || fail "not one notification for the alert and one for the refused bot"
grep -qF 'string "Alerts to Telegram fail: 401 Unauthorized"' "$art/monitor.log" \
    || fail "no warning of the refused bot: $(cat "$art/monitor.log")"

body=$(sed -n "s|^200 POST /tallowick-$hook_token ||p" "$art/hook.log")
/usr/bin/python3 - "$body" <<'PY' || fail "the web hook got $body"
import json, sys
alert = json.loads(sys.argv[1])
expected = {"type": "crossing", "symbol": "IBM", "level": "R1", "name": "First Resistance",
            "value": 173.067, "direction": "above", "last": 173.5, "session": "2026-03-13", "market": "New York"}
assert all(alert[key] == value for key, value in expected.items()), alert
assert alert["text"].startswith("IBM crossed above First Resistance 173.067 — last 173.50 at "), alert
assert alert["time"].startswith("2026-03-13T"), alert
PY
grep -qx "AUTH trader ok tls=True" "$art/smtp.log" || fail "the login was not over TLS: $(cat "$art/smtp.log")"
grep -qx "DATA me@example.com tls=True" "$art/smtp.log" || fail "the mail was not over TLS: $(cat "$art/smtp.log")"
mail=$(grep -A1 '^DATA ' "$art/smtp.log" | tail -n 1 | base64 -d)
grep -q '^Subject: Tallowick: IBM' <<<"$mail" || fail "the mail is $mail"

for secret in "$hook_token" "$mail_password" "$bot_token"; do
    ! grep -qF "$secret" "$settings" || fail "a secret is in the settings file"
    ! grep -qF "$secret" "$APP_LOG" || fail "a secret is in the log"
done
# Started again: the first price sets the sides afresh, and nothing that was
# sent goes again. faketime runs the program as its child; on its stopped
# clock the prices it keeps would still be fresh, so they go, and the
# restarted program has to ask.
kill -TERM $(cat "/proc/$APP_PID/task/$APP_PID/children")
expect_clean_exit "after SIGTERM"
rm -rf "${XDG_CACHE_HOME:?}/Tallowick"
asked=$(prices_asked)
start_watching_on_standin "$channels"
wait_for 90 output_above "$asked" prices_asked || fail "the restarted program asked no price"
sleep 3
[ "$(posts)" = 1 ] && [ "$(mails)" = 1 ] && [ "$(refused)" = 1 ] || fail "a restart sent alerts again: $(cat "$art/hook.log" "$art/smtp.log")"
echo PASS
