#!/bin/bash
# Alerts beyond the desktop: with an ntfy web hook and a mailbox set up as
# the Alert Channels dialog keeps them (their secrets in a real keyring),
# IBM walked across First Resistance reaches the desktop's notification
# service, the web hook and the mail server, each once; the mail goes over
# STARTTLS with the login encrypted; neither secret is in the settings file
# or the program's log.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/alerts
mkdir -p "$art"
rm -f "$art"/*.log
tests=$(cd "$(dirname "$0")/.." && pwd)
hook_token=tok-e2e-3f9a1c
mail_password=pw-e2e-77b0d2
settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"

start_xvfb
start_wm
start_session_bus
start_notification_service "body actions"
monitor_notifications "$art/monitor.log"
printf keyring-password | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_for 20 bus_name_owned org.freedesktop.secrets || fail "the keyring did not start"

"$ALERT_HOOK_STANDIN" >"$art/hook.log" 2>&1 &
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
# The mail server's certificate is the tests' own.
export SSL_CERT_FILE=$tests/fixtures/loopback-cert.pem
start_standin "$art/standin.log"
start_watching_on_standin "
[AlertChannels]
1\\id=hook1
1\\kind=ntfy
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
size=2"
walk_ibm 173.50 "$IBM_UP"

posts() { grep -c '^POST ' "$art/hook.log" || true; }
mails() { grep -c '^DATA ' "$art/smtp.log" 2>/dev/null || true; }
notifies() { grep -c 'member=Notify$' "$art/monitor.log" || true; }
wait_for 20 test "$(posts)" -ge 1 || fail "the web hook got nothing: $(cat "$art/hook.log")"
wait_for 30 test "$(mails)" -ge 1 || fail "the mail server got nothing: $(cat "$art/smtp.log" "$APP_LOG" 2>&1)"
wait_for 10 test "$(notifies)" -ge 1 || fail "the notification service was not called"
sleep 3
[ "$(posts)" = 1 ] || fail "not one web hook request for one alert: $(cat "$art/hook.log")"
[ "$(mails)" = 1 ] || fail "not one mail for one alert: $(cat "$art/smtp.log")"
[ "$(notifies)" = 1 ] || fail "not one notification for one alert"

post=$(grep '^POST ' "$art/hook.log")
[[ $post == "POST /tallowick-$hook_token IBM crossed above First Resistance 173.067 — last 173.50 at "* ]] \
    || fail "the web hook got $post"
grep -qx "AUTH trader ok tls=True" "$art/smtp.log" || fail "the login was not over TLS: $(cat "$art/smtp.log")"
grep -qx "DATA me@example.com tls=True" "$art/smtp.log" || fail "the mail was not over TLS: $(cat "$art/smtp.log")"
mail=$(grep -A1 '^DATA ' "$art/smtp.log" | tail -n 1 | base64 -d)
grep -q '^Subject: Tallowick: IBM' <<<"$mail" || fail "the mail is $mail"

for secret in "$hook_token" "$mail_password"; do
    ! grep -qF "$secret" "$settings" || fail "a secret is in the settings file"
    ! grep -qF "$secret" "$APP_LOG" || fail "a secret is in the log"
done
echo PASS
