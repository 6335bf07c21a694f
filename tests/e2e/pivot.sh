#!/bin/bash
# A click on "Pivot" on the calculator page opens the help window on the
# pivot page. The click point and the reference pictures come from the real
# window set measured on this display (e2e_probe).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/pivot
mkdir -p "$art"

start_xvfb
start_wm
read -r px py <<<"$(probe "Tallowick Calculator" 'iframeMain|a[href="http://none.none/pivot.html"]')"
# A sibling page shows that the comparison tells pages apart.
read -r vx vy vw vh <<<"$(probe "Help" load=qrc:/help/html/help/pivot.html shot="$art/pivot-reference.png" \
    load=qrc:/help/html/help/support1.html shot="$art/support1-reference.png")"

start_main "$TALLOWICK_BIN"
window_hidden "Help" || fail "the help window is visible before the click"

click_in_window "$win" "$px" "$py"
help=$(wait_window "Help" 10)

seen=$art/pivot-reference-seen.png
wait_for 10 shows_picture "$help" "$art/pivot-reference.png" "$vx" "$vy" "$vw" "$vh" \
    || fail "the help window does not show the pivot page ($(pixels_differing "$seen" "$art/pivot-reference.png") pixels differ)"
other=$(pixels_differing "$seen" "$art/support1-reference.png")
[ "$other" -gt 1000 ] || fail "the pivot and support1 pages differ in only $other pixels"

# The routing's own account of the click: a help link, topic pivot.html.
[ "$(cat "$APP_LOG")" = "$(printf 'Reached\npivot.html')" ] || fail "unexpected program output"
echo PASS
