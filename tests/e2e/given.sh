#!/bin/bash
# The record given the open, as a trader meets it: on Friday 13 March 2026 at
# noon in New York, after the open, with Tiingo chosen and the providers'
# stand-in serving two years of bars and the session's open (172.40, between
# the 12th's pivot and high), Menu, "Pivot Methods", Traditional picked, IBM typed and
# "Get Prices" clicked. The page shows the case line ("Opened between the
# pivot and yesterday's high (N of 250 sessions)") and the "Given the open" columns
# beside Reached and Held, exactly the figures the command line prints with
# --open today, from one request for the bars and one for the open.
# Traditional's column with them fits the frame at 1x and at 2x. Leaves the
# picture as the user's guide's (given.png among the artifacts).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/given
mkdir -p "$art"
main="Tallowick Calculator"
line="Record of 250 days, 2025-03-14 to 2026-03-12"
clock='2026-03-13 16:00:00'

start_xvfb 2560x1600
start_wm
start_standin "$art/standin.log"

store_provider_settings tiingo
# The figures as the command line prints them given today's open, from a
# cache of its own so that the program below fetches for itself.
rc=0
csv=$(XDG_CACHE_HOME=$(mktemp -d) TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port \
    faketime "$clock" "$TALLOWICK_BIN" --levels --record --method traditional --open today IBM \
    2>"$art/cli.err") || rc=$?
[ $rc = 0 ] || fail "the command line ended with $rc: $(cat "$art/cli.err")"
csv=$(tr -d '\r' <<<"$csv")
opened=$(awk -F, 'NR == 2 { print $11 }' <<<"$csv")
given=$(awk -F, 'NR == 2 { print $12 }' <<<"$csv")
[ "$opened" = upper ] || fail "the command line classes the open as '$opened'"
few=''
[ "$given" -ge 20 ] || few=', few'
case_line="Opened between the pivot and yesterday's high ($given of 250 sessions$few)"
# The page's record of those figures, as fetchPrices() keeps it.
record="{ line: '$line', sessions: '250', open: '172.40', methods: { traditional: {
$(awk -F, 'NR > 1 { printf "%s%s: { reached: \"%s\", held: \"%s\", givenReached: \"%s\", givenHeld: \"%s\" }", s, $5, $8, $9, $13, $14; s = ", " }' <<<"$csv")
} }, given: { traditional: { opened: '$opened', sessions: $given } } }"
record=${record//$'\n'/ }
drawn="run=iframeMain|var f = document.forms.methodsData; f.symbol.value = 'IBM';
 f.O.value = '171.00'; f.H.value = '172.75'; f.L.value = '170.50'; f.C.value = '172.10';
 document.getElementById('method').value = 'traditional'; showSource('Day of 2026-03-12');
 shownRecord = $record; showLevels();"
drawn=${drawn//$'\n'/}

{
    read -r mx my; read -r px py
    read -r sx sy; read -r gx gy; read -r qx qy
    read -r vx vy vw _; read -r _ top _ _; read -r _ ly _ lh
} <<<"$(probe "$main" 'iframeMain|a[href="menu.html"]' \
        "run=iframeMain|location.href = 'menu.html'" 'iframeMain|#methodsLink' \
        "run=iframeMain|location.href = 'methods.html'" \
        'iframeMain|#symbol' 'iframeMain|#symb_get' 'iframeMain|#method' \
        "$drawn" shot="$art/given-reference.png" \
        'rect=iframeMain|#priceSource' 'rect=iframeMain|#levels')"

# From the prices' source down to the last level, across the page.
band=("$vx" "$top" "$vw" $((ly + lh - top)))
crop "$art/given-reference.png" "$art/given-band.png" 0 $((band[1] - vy)) "${band[2]}" "${band[3]}"
shows() { shows_picture "$win" "$art/given-band.png" "${band[@]}"; }

TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port start_main faketime "$clock" "$TALLOWICK_BIN"
xdotool windowactivate --sync "$win"
click_to_page "$mx" "$my"
click_to_page "$px" "$py"
click_in_window "$win" "$qx" "$qy"
wait_for 5 popup_open || fail "the method list did not open"
sleep 0.3 # the list takes keys once it has grabbed the keyboard
xdotool key Home Down Return # Traditional, the second
wait_for 5 popup_closed || fail "the method list stayed open"
click_in_window "$win" "$sx" "$sy"
xdotool type --delay 50 IBM
click_in_window "$win" "$gx" "$gy"
wait_for 15 shows || fail "Get Prices does not show '$case_line' and the given columns as the command line counts them"
shoot_window "$win" "$art/given.png"

bars=$(grep -c '^/tiingo/daily/IBM/prices?' "$art/standin.log" || true)
opens=$(grep -c '^/iex/' "$art/standin.log" || true)
[ "$bars $opens" = "2 2" ] || fail "$bars requests for bars and $opens for the open for the command line's run and the page's"
menu_pick "$win" alt+f e
expect_clean_exit "after the given columns"

# Nothing of the column with its given columns is cut off, as the screen
# shows it and on a desktop at twice its scale.
for scale in 1x 2x; do
    [ $scale = 1x ] || echo "Xft.dpi: 192" | xrdb -merge
    cut=$(probe "$main" "run=iframeMain|location.href = 'methods.html'" 'iframeMain|#symbol' "$drawn" \
        'cut=iframeMain|td:not(#headingHint), a, #caseLine' | sed 1d)
    [ -z "$cut" ] || fail "at $scale the Traditional column with its given columns cuts off: ${cut//$'\n'/ }"
done
echo PASS
