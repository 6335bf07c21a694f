#!/bin/bash
# On a desktop that states its DPI (Xft.dpi, set with xrdb as GNOME and KDE
# do) the windows keep their logical sizes drawn at the screen's scale: at 2x
# with the sharp backdrop and icons, at 1.5 with nothing of the calculator or
# the table cut off, and a factor the user sets by hand wins.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'stop_all; rm -rf "$scratch"' EXIT

main="Tallowick Calculator"
table="Tallowick Calculator Table"
images=$(dirname "$0")/../../resources/full_version/html/full_version/images
art=${E2E_ARTIFACTS:-/tmp}
mkdir -p "$art"

set_dpi() { echo "Xft.dpi: $1" | xrdb -merge; }

quit_main() {
    menu_pick "$win" alt+f e
    expect_clean_exit "$@"
}

# The 2x main window is taller than the usual test screen.
start_xvfb 2560x1600
start_wm

set_dpi 192
{ read -r window_icon; read -r tray_icon; read -r bx by _ _; } \
    <<<"$(probe "$main" icon trayicon 'rect=|#divWrapper')"
for icon in "$window_icon" "$tray_icon"; do
    [[ " $icon " == *" 64x64 "* ]] || fail "icon sizes at 2x are '$icon', without 64x64"
done

start_main "$TALLOWICK_BIN"
[ "$(window_size "$win")" = 790x1146 ] || fail "main window at 2x is $(window_size "$win"), not 790x1146"
shoot_window "$win" "$art/hidpi-main-2x.png"

# The backdrop's caption strip, below the calculator's frame, as the screen
# shows it: the 2x picture drawn pixel for pixel, not the 1x one enlarged.
crop "$art/hidpi-main-2x.png" "$scratch/shown.png" $((2 * bx)) $((2 * (by + 500))) 750 72
crop "$images/background@2x.png" "$scratch/sharp.png" 0 1000 750 72
/usr/bin/convert "$images/background.png" -resize 200% "$scratch/enlarged-full.png"
crop "$scratch/enlarged-full.png" "$scratch/enlarged.png" 0 1000 750 72
[ "$(pixels_differing "$scratch/shown.png" "$scratch/sharp.png")" = 0 ] \
    || fail "the backdrop at 2x is not the 2x picture (see $art/hidpi-main-2x.png)"
[ "$(pixels_differing "$scratch/sharp.png" "$scratch/enlarged.png")" -gt 500 ] \
    || fail "the caption strip does not tell the 2x picture from the 1x one"

menu_pick "$win" alt+t Return
twin=$(wait_window "$table" 10)
[ "$(window_size "$twin")" = 2068x728 ] || fail "table window at 2x is $(window_size "$twin"), not 2068x728"
close_window "$table"
wait_for 5 window_hidden "$table" || fail "the table window stayed open"
quit_main "at 2x"

set_dpi 144
cut=$(probe "$main" 'cut=iframeMain|input')
[ -z "$cut" ] || fail "at 1.5 the calculator cuts off: $cut"
cut=$(probe "$table" 'cut=|input')
[ -z "$cut" ] || fail "at 1.5 the table cuts off: $cut"

# Xft.dpi, what the user set, main window size.
while read -r dpi setting size; do
    set_dpi "$dpi"
    if [ "$setting" = none ]; then
        start_main "$TALLOWICK_BIN"
    else
        start_main env "$setting" "$TALLOWICK_BIN"
    fi
    [ "$(window_size "$win")" = "$size" ] \
        || fail "at $dpi dpi with $setting the main window is $(window_size "$win"), not $size"
    quit_main "at $dpi dpi with $setting"
done <<'EOF'
144 none 593x860
120 none 494x716
96 none 395x573
192 QT_SCALE_FACTOR=1 395x573
192 QT_SCREEN_SCALE_FACTORS=1.5 593x860
192 QT_AUTO_SCREEN_SCALE_FACTOR=0 395x573
EOF
echo "PASS"
