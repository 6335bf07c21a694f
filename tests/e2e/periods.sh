#!/bin/bash
# Weekly and monthly pivots as a trader gets them: on Friday 13 March 2026,
# noon in New York, with Tiingo chosen and the providers' stand-in serving
# six weeks of daily bars, Menu, "Pivot Methods", "Week" picked from the
# period list, a symbol typed and "Get Prices" clicked; the page shows the
# week of 2 to 6 March, then for "Month" all of February, then for "Day" the
# session of 12 March, each exactly as the engine draws those prices and
# dates. The three cost one request to the provider. Leaves the picture of
# the week as the README's screenshot (periods.png among the artifacts).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/periods
mkdir -p "$art"
main="Tallowick Calculator"

start_xvfb
start_wm
# What the page must show: the period's value, the prices and their source.
shown() {
    echo "run=iframeMain|var f = document.forms.methodsData; f.symbol.value = 'IBM';" \
         "f.period.value = '$1'; f.O.value = '$2'; f.H.value = '$3'; f.L.value = '$4';" \
         "f.C.value = '$5'; showSource('$6'); showLevels();"
}
{
    read -r mx my; read -r px py
    read -r sx sy; read -r gx gy; read -r qx qy; read -r ox oy; read -r rx ry
    read -r vx vy vw _; read -r _; read -r _
} <<<"$(probe "$main" 'iframeMain|a[href="menu.html"]' \
        "run=iframeMain|location.href = 'menu.html'" 'iframeMain|#methodsLink' \
        "run=iframeMain|location.href = 'methods.html'" \
        'iframeMain|#symbol' 'iframeMain|#symb_get' 'iframeMain|#period' 'iframeMain|#O' \
        'iframeMain|#priceSource' \
        "$(shown w 141.43 145.79 136.13 140.81 'Week ending 2026-03-06')" shot="$art/week-reference.png" \
        "$(shown m 145.29 153.29 137.88 142.54 'Month ending 2026-02-27')" shot="$art/month-reference.png" \
        "$(shown d 171.00 172.75 170.50 172.10 'Day of 2026-03-12')" shot="$art/day-reference.png")"

# From the price labels down to the prices' source, across the page: where
# it lies in the window, and cut out of the references, which are pictures
# of the view alone.
band=($((vx + 10)) $((oy - 30)) $((vw - 20)) $((ry - oy + 40)))
for period in week month day; do
    crop "$art/$period-reference.png" "$art/$period-band.png" \
        $((band[0] - vx)) $((band[1] - vy)) "${band[2]}" "${band[3]}"
done
shows() { shows_picture "$win" "$art/$1-band.png" "${band[@]}"; }

start_standin "$art/standin.log"
start_main_on_standin
xdotool windowactivate --sync "$win"

# Opens the period list and moves through it with keys $@.
pick_period() {
    click_in_window "$win" "$qx" "$qy"
    wait_for 5 popup_open || fail "the period list did not open"
    sleep 0.3 # the list takes keys once it has grabbed the keyboard
    xdotool key "$@" Return
    wait_for 5 popup_closed || fail "the period list stayed open"
}

click_to_page "$mx" "$my"
click_to_page "$px" "$py"
pick_period Down # Day, then Week
click_in_window "$win" "$sx" "$sy"
xdotool type --delay 50 IBM
click_in_window "$win" "$gx" "$gy"
wait_for 15 shows week || fail "Get Prices for Week does not show the week of 2 to 6 March"
shoot_window "$win" "$art/periods.png"

pick_period Down # Month
click_in_window "$win" "$gx" "$gy"
wait_for 15 shows month || fail "Get Prices for Month does not show February"

pick_period Up Up # Day
click_in_window "$win" "$gx" "$gy"
wait_for 15 shows day || fail "Get Prices for Day does not show 12 March"

requests=$(grep -c '^/tiingo/daily/IBM/prices?' "$art/standin.log" || true)
[ "$requests" = 1 ] || fail "$requests requests to the provider for one symbol's three periods"
grep -q '^/tiingo/daily/IBM/prices?startDate=2023-12-04$' "$art/standin.log" \
    || fail "the request does not reach back 830 days: $(grep IBM "$art/standin.log")"
menu_pick "$win" alt+f e
expect_clean_exit "after the three periods"
echo PASS
