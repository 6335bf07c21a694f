#!/bin/bash
# The calculator as a person uses it: type yesterday's high, low and close,
# press "Calculate", and the nine levels appear in their coloured fields,
# exactly as the engine draws them for these prices. Leaves the picture as
# the README's screenshot (calculator.png among the artifacts).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/calculator
mkdir -p "$art"

start_xvfb
start_wm
field() { echo "iframeMain|#$1"; }
fill='var f = document.forms.inputData; f.A.value = "25.40"; f.B.value = "24.10"; f.C.value = "25.00"; calculate();'
{
    read -r ax ay; read -r bx by; read -r cx cy; read -r gx gy; read -r _ jy; read -r kx ky
    read -r vx vy _ _
} <<<"$(probe "Tallowick Calculator" "$(field A)" "$(field B)" "$(field C)" "$(field G)" "$(field J)" \
        'iframeMain|input[value="Calculate"]' "run=iframeMain|$fill" shot="$art/reference.png")"

start_main "$TALLOWICK_BIN"
xdotool windowactivate --sync "$win"
for entry in "$ax $ay 25.40" "$bx $by 24.10" "$cx $cy 25.00"; do
    read -r x y text <<<"$entry"
    click_in_window "$win" "$x" "$y"
    xdotool type --delay 20 "$text"
done
click_in_window "$win" "$kx" "$ky"
sleep 0.5
shoot_window "$win" "$art/calculator.png"

# The column of level fields, from second resistance down to profit spread.

# The probe's points are in the window, its reference picture is the view's.
crop "$art/calculator.png" "$art/levels.png" $((gx - 40)) $((gy - 10)) 80 $((jy - gy + 20))
crop "$art/reference.png" "$art/levels-reference.png" $((gx - vx - 40)) $((gy - vy - 10)) 80 $((jy - gy + 20))
differing=$(pixels_differing "$art/levels.png" "$art/levels-reference.png")
[ "$differing" = 0 ] || fail "the level fields differ from the engine's rendering in $differing pixels"
echo PASS
