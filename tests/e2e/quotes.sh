#!/bin/bash
# "Get Prices" in the real program, pointed at fake-quote-service through
# http_proxy as the README tells a person to: the page's request reaches the
# service through the desktop's proxy setting, and "Calculate" then fills
# the levels, which it only does when the fetched prices are numbers.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/quotes
mkdir -p "$art"

start_xvfb
start_wm
{ read -r sx sy; read -r gx gy; read -r cx cy; read -r dx dy; } <<<"$(probe "Tallowick Calculator" \
    'iframeMain|#symbol' 'iframeMain|#symb_get' 'iframeMain|input[value="Calculate"]' 'iframeMain|#D')"

: >"$art/service.log" # no earlier run's port
"$FAKE_QUOTE_SERVICE" >>"$art/service.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q '^listening on ' "$art/service.log" || fail "fake-quote-service did not start"
port=$(sed -n 's/^listening on 127\.0\.0\.1://p' "$art/service.log")

http_proxy=http://127.0.0.1:$port start_main "$TALLOWICK_BIN"

shoot_field "$win" "$dx" "$dy" "$art/pivot-before.png"

click_in_window "$win" "$sx" "$sy"
xdotool type --delay 50 IBM
click_in_window "$win" "$gx" "$gy"
asked() { grep -q 's%3DIBM%26g%3Dd' "$art/service.log"; }
wait_for 10 asked || fail "no price request for IBM reached the service"

click_in_window "$win" "$cx" "$cy"
levels_shown() {
    shoot_field "$win" "$dx" "$dy" "$art/pivot-after.png"
    [ "$(pixels_differing "$art/pivot-before.png" "$art/pivot-after.png")" -gt 20 ]
}
wait_for 10 levels_shown || fail "Calculate showed no pivot after Get Prices"

expected="GET http://query.tallowick.example/v1/public/yql?q=select%20*%20from%20html%20where%20url%3D%22http%3A%2F%2Fquotes.tallowick.example%2Fq%2Fhp%3Fs%3DIBM%26g%3Dd%22%20and%20xpath%3D'%2F%2Ftable%5B%40id%3D%22yfncsumtab%22%5D%2F%2Ftd%5B%40class%3D%22yfnc_tabledata1%22%5D'&format=xml&env=store%3A%2F%2Ftables.tallowick.example%2Falltableswithkeys HTTP/1.1"
[ "$(grep -c '/v1/public/yql' "$art/service.log")" = 1 ] || fail "not exactly one price request"
grep -qxF "$expected" "$art/service.log" || fail "unexpected price request: $(grep yql "$art/service.log")"
echo PASS
