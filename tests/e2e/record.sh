#!/bin/bash
# The level record as a trader meets it: on Friday 13 March 2026 at 9:00 in New
# York, with Tiingo chosen and the providers' stand-in serving two years of
# bars, before the open (given.sh has the page after it), Menu, "Pivot
# Methods", Traditional picked, IBM typed and "Get Prices" clicked; the page shows the record's line, Reached and Held beside every
# level, exactly as the engine draws the figures that the command line
# prints for the same stock, all from one request; the Central Pivot Range
# picked then shows its own. Typing over a price takes the record away. Traditional's column and the Central Pivot Range's
# fit the frame with their records, at 1x and at 2x. Leaves the picture as
# the README's screenshot (record.png among the artifacts).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/record
mkdir -p "$art"
main="Tallowick Calculator"
line="Record of 250 days, 2025-03-14 to 2026-03-12"

# The 2x main window is taller than the usual test screen.
start_xvfb 2560x1600
start_wm
start_standin "$art/standin.log"

# The figures as the command line prints them, from a cache of its own so
# that the program below fetches for itself.
store_provider_settings tiingo
figures() {
    XDG_CACHE_HOME=$(mktemp -d) TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port \
        faketime '2026-03-13 13:00:00' "$TALLOWICK_BIN" --levels --record --method "$1" IBM 2>"$art/cli.err"
}
# The page's record of those figures, as fetchPrices() keeps it.
record_of() {
    local csv rc=0
    csv=$(figures "$1") || rc=$?
    [ $rc = 0 ] || fail "the command line ended with $rc for $1: $(cat "$art/cli.err")"
    echo "{ line: '$line', methods: { $1: {"
    tr -d '\r' <<<"$csv" | awk -F, 'NR > 1 { printf "%s%s: { reached: \"%s\", held: \"%s\" }", s, $5, $8, $9; s = ", " }'
    echo "} } }"
}
# The page with yesterday's prices of IBM fetched, or high typed over.
drawn() {
    echo "run=iframeMain|var f = document.forms.methodsData; f.symbol.value = 'IBM';" \
         "f.O.value = '171.00'; f.H.value = '$3'; f.L.value = '170.50'; f.C.value = '172.10';" \
         "document.getElementById('method').value = '$1'; showSource('$4');" \
         "shownRecord = $2; showLevels();"
}
traditional=$(record_of traditional)
cpr=$(record_of cpr)
# The record's line under the prices' source, the columns beside the levels.
[[ $traditional == *'R1: { reached: "'[0-9]*.[0-9]'", held: "'* ]] \
    || fail "the command line gave no record of First Resistance: $traditional"

{
    read -r mx my; read -r px py
    read -r sx sy; read -r gx gy; read -r qx qy; read -r hx hy
    read -r vx vy _ _; read -r _ top _ _; read -r _ ly _ lh; read -r _; read -r _
} <<<"$(probe "$main" 'iframeMain|a[href="menu.html"]' \
        "run=iframeMain|location.href = 'menu.html'" 'iframeMain|#methodsLink' \
        "run=iframeMain|location.href = 'methods.html'" \
        'iframeMain|#symbol' 'iframeMain|#symb_get' 'iframeMain|#method' 'iframeMain|#H' \
        "$(drawn traditional "$traditional" 172.75 'Day of 2026-03-12')" shot="$art/record-reference.png" \
        'rect=iframeMain|#priceSource' 'rect=iframeMain|#levels' \
        "$(drawn cpr "$cpr" 172.75 'Day of 2026-03-12')" shot="$art/cpr-reference.png" \
        "$(drawn cpr null 172.751 '')" shot="$art/typed-reference.png")"

# From the prices' source down to the last level, across the page.
band=($((vx + 10)) "$top" 300 $((ly + lh - top)))
for state in record cpr typed; do
    crop "$art/$state-reference.png" "$art/$state-band.png" \
        $((band[0] - vx)) $((band[1] - vy)) "${band[2]}" "${band[3]}"
done
[ "$(pixels_differing "$art/record-band.png" "$art/typed-band.png")" -gt 1000 ] \
    || fail "the page looks alike with and without its record"
shows() { shows_picture "$win" "$art/$1-band.png" "${band[@]}"; }

TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port \
    start_main faketime '2026-03-13 13:00:00' "$TALLOWICK_BIN"
xdotool windowactivate --sync "$win"
click_to_page "$mx" "$my"
click_to_page "$px" "$py"
# Picks a method from the list with keys $@.
pick_method() {
    click_in_window "$win" "$qx" "$qy"
    wait_for 5 popup_open || fail "the method list did not open"
    sleep 0.3 # the list takes keys once it has grabbed the keyboard
    xdotool key "$@" Return
    wait_for 5 popup_closed || fail "the method list stayed open"
}
pick_method Home Down # Traditional, the second
click_in_window "$win" "$sx" "$sy"
xdotool type --delay 50 IBM
click_in_window "$win" "$gx" "$gy"
wait_for 15 shows record || fail "Get Prices does not show the record as the command line counts it"
shoot_window "$win" "$art/record.png"
pick_method End # the Central Pivot Range, the last
wait_for 5 shows cpr || fail "the Central Pivot Range does not show its own record"

click_in_window "$win" "$hx" "$hy"
xdotool key End type 1
wait_for 5 shows typed || fail "typing over a price leaves the record"

requests=$(grep -c '^/tiingo/daily/IBM/prices?' "$art/standin.log" || true)
[ "$requests" = 3 ] || fail "$requests requests for the command line's two runs and the page's one"
# Before the open there is no open to ask for.
! grep -q '^/iex/' "$art/standin.log" || fail "the page asked for the session's open before the open"
menu_pick "$win" alt+f e
expect_clean_exit "after the record"

# Nothing of the longest columns with their records is cut off, as the
# screen shows them and on a desktop at twice its scale.
fits() {
    local cut
    cut=$(probe "$main" "run=iframeMain|location.href = 'methods.html'" 'iframeMain|#symbol' \
        "$(drawn "$2" "$3" 172.75 'Day of 2026-03-12')" 'cut=iframeMain|td, a' | sed 1d)
    [ -z "$cut" ] || fail "$1 the $2 column with its record cuts off: ${cut//$'\n'/ }"
}
for scale in 1x 2x; do
    [ $scale = 1x ] || echo "Xft.dpi: 192" | xrdb -merge
    fits "at $scale" traditional "$traditional"
    fits "at $scale" cpr "$cpr"
done
echo PASS
