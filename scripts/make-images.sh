#!/bin/bash
# Regenerates the calculator backdrop and the application icon (ImageMagick).
set -euo pipefail
cd "$(dirname "$0")/../resources"

backdrop=full_version/html/full_version/images/background.png
icon=icons/resources/background_icon.png

# 375 x 536 dark rounded panel with a light frame, a diagonal sheen and a
# short caption near the bottom edge; flattened to 24-bit RGB.
convert -size 375x536 xc:black \
    -fill '#d8dde3' -draw 'roundrectangle 2,2 372,533 22,22' \
    -fill '#1b2330' -draw 'roundrectangle 7,7 367,528 18,18' \
    \( -size 375x536 xc:none -fill 'rgba(255,255,255,0.07)' \
       -draw 'polygon 7,180 367,7 367,120 7,330' \) -composite \
    -fill white -font DejaVu-Sans -pointsize 11 -gravity south \
    -annotate +0+10 'Tallowick Calculator' \
    -type TrueColor -define png:color-type=2 -strip "PNG24:$backdrop"

# The backdrop in miniature on a transparent ground.
convert -size 32x32 xc:none \
    -fill '#d8dde3' -draw 'roundrectangle 6,1 25,30 4,4' \
    -fill '#1b2330' -draw 'roundrectangle 8,3 23,28 3,3' \
    -fill 'rgba(255,255,255,0.18)' -draw 'polygon 8,12 23,3 23,9 8,18' \
    -define png:color-type=6 -strip "PNG32:$icon"
