#!/bin/bash
# Regenerates the calculator backdrop and the application icon (ImageMagick),
# each at 1x and at 2x for high-DPI screens ("@2x" beside the 1x file).
set -euo pipefail
cd "$(dirname "$0")/../resources"

images=full_version/html/full_version/images
icons=icons/resources

# Drawn on a canvas of $1 times the size, with every length scaled, so the
# 2x picture has the 1x one's layout and its own sharp edges and text.
# 375 x 536 dark rounded panel with a light frame, a diagonal sheen and a
# short caption near the bottom edge; flattened to 24-bit RGB.
backdrop() {
    local s=$1
    convert -size $((375 * s))x$((536 * s)) xc:black \
        -draw "scale $s,$s fill #d8dde3 roundrectangle 2,2 372,533 22,22" \
        -draw "scale $s,$s fill #1b2330 roundrectangle 7,7 367,528 18,18" \
        \( -size $((375 * s))x$((536 * s)) xc:none \
           -draw "scale $s,$s fill rgba(255,255,255,0.07) polygon 7,180 367,7 367,120 7,330" \) \
        -composite \
        -fill white -font DejaVu-Sans -pointsize $((11 * s)) -gravity south \
        -annotate +0+$((10 * s)) 'Tallowick Calculator' \
        -type TrueColor -define png:color-type=2 -strip "PNG24:$2"
}

# The backdrop in miniature on a transparent ground, 32 x 32.
icon() {
    local s=$1
    convert -size $((32 * s))x$((32 * s)) xc:none \
        -draw "scale $s,$s fill #d8dde3 roundrectangle 6,1 25,30 4,4" \
        -draw "scale $s,$s fill #1b2330 roundrectangle 8,3 23,28 3,3" \
        -draw "scale $s,$s fill rgba(255,255,255,0.18) polygon 8,12 23,3 23,9 8,18" \
        -define png:color-type=6 -strip "PNG32:$2"
}

backdrop 1 "$images/background.png"
backdrop 2 "$images/background@2x.png"
icon 1 "$icons/background_icon.png"
icon 2 "$icons/background_icon@2x.png"
