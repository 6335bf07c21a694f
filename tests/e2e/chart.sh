#!/bin/bash
# The level chart as a trader opens it on Friday 13 March 2026, 10:00 in New
# York, with the providers' stand-in and Tiingo: IBM alone in the table,
# Ctrl+B opens the board, Enter on IBM's row the chart, for the board's
# method and period. Where the chart's own geometry (e2e_chartprobe) puts
# the session of 6 March, a falling one, the screen shows a candle filled in
# the desktop's text colour, and First Resistance's segment across it in
# the methods page's orange; the rising candle of 12 March is hollow. The
# picture (chart.png, the README's) is left among the artifacts. Ctrl+S, a
# name typed into the dialog and Enter write a PNG of the chart's size that
# shows the same; Ctrl+C puts that picture on the clipboard. Resized and
# closed, the chart comes back at that size with Ctrl+L on the board, and
# after a restart from the main window; at 2x on this screen it opens within
# it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'stop_all; rm -rf "$scratch"' EXIT
art=${E2E_ARTIFACTS:-/tmp}/chart
mkdir -p "$art"
rm -f "$art/saved.png"
board="Tallowick Level Board"
chart="Tallowick Level Chart"
settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"
clock='2026-03-13 14:00:00'
# The desktop's text and base colours (Qt's own palette here), the methods
# page's colour of First Resistance.
ink=000000
paper=FFFFFF
orange=FF9900

start_xvfb
start_tray
start_wm
start_standin "$art/standin.log"
standin=http://127.0.0.1:$standin_port
store_ibm_settings tiingo
curl -sf "$standin/standin/live?symbol=IBM&price=172.80" >/dev/null

TZ=UTC TALLOWICK_QUOTES_URL=$standin start_main faketime "$clock" "$TALLOWICK_BIN"
xdotool windowactivate --sync "$win" key ctrl+b
bw=$(wait_window "$board" 10)
wait_for 10 grep -q '^/iex/' "$art/standin.log" || fail "the board asked no live price"
# The board's table takes all the height its other parts leave, so the
# window's centre lies in it: a click there gives it the keyboard, Down
# makes the first row, IBM's, the current one.
read -r bx by < <(window_origin "$bw")
IFS=x read -r bwidth bheight <<<"$(window_size "$bw")"
click_at $((bx + bwidth / 2)) $((by + bheight / 2))
xdotool key Down Return
cw=$(wait_window "$chart" 10)
xdotool mousemove 0 0 # no session under the pointer

# Where the chart draws a session: $1 its date. Sets sx sy (the chart), bx by
# (inside the candle's body), kind (rising or falling), lx ly (First
# Resistance's segment across it). The probe gets copies of the settings.
place() {
    rm -rf "$scratch/config" && cp -r "$XDG_CONFIG_HOME" "$scratch/config"
    local answer
    answer=$(XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache TZ=UTC \
        TALLOWICK_QUOTES_URL=$standin QT_QPA_PLATFORM=xcb faketime "$clock" \
        "$E2E_CHARTPROBE" "$(window_size "$cw")" IBM tallowick d "$1" R1) || fail "no place for $1"
    { read -r sx sy sw sh; read -r bx by kind; read -r lx ly; } <<<"$answer"
}
pixel() { /usr/bin/convert "$1" -alpha off -format "%[hex:p{$2,$3}]" info:; }
shows() { shoot_window "$cw" "$art/chart.png" && [ "$(pixel "$art/chart.png" "$2" "$3")" = "$1" ]; }

place 2026-03-06
[ "$kind" = falling ] || fail "6 March is drawn $kind"
wait_for 10 shows "$ink" "$bx" "$by" \
    || fail "6 March's candle at $bx,$by is $(pixel "$art/chart.png" "$bx" "$by"), not filled with $ink"
shows "$orange" "$lx" "$ly" \
    || fail "First Resistance across 6 March at $lx,$ly is $(pixel "$art/chart.png" "$lx" "$ly"), not $orange"
falling=("$bx" "$by" "$lx" "$ly")
place 2026-03-12
[ "$kind" = rising ] || fail "12 March is drawn $kind"
shows "$paper" "$bx" "$by" \
    || fail "12 March's candle at $bx,$by is $(pixel "$art/chart.png" "$bx" "$by"), not hollow ($paper)"

# Ctrl+S: the file dialog takes a name typed over its own.
xdotool windowactivate --sync "$cw" key ctrl+s
wait_window "Save Picture" 10 >/dev/null
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "$art/saved.png"
xdotool key Return
wait_for 10 test -s "$art/saved.png" || fail "Ctrl+S saved no picture"
[ "$(identify -format '%m %wx%h' "$art/saved.png")" = "PNG ${sw}x${sh}" ] \
    || fail "the saved picture is $(identify -format '%m %wx%h' "$art/saved.png"), not PNG ${sw}x${sh}"
[ "$(pixel "$art/saved.png" $((falling[0] - sx)) $((falling[1] - sy)))" = "$ink" ] &&
    [ "$(pixel "$art/saved.png" $((falling[2] - sx)) $((falling[3] - sy)))" = "$orange" ] \
    || fail "the saved picture does not show 6 March as the window does"

xdotool windowactivate --sync "$cw" key ctrl+c
copied() { xclip -selection clipboard -t image/png -o >"$art/copied.png" && [ -s "$art/copied.png" ]; }
wait_for 5 copied || fail "Ctrl+C put no picture on the clipboard"
[ "$(identify -format '%wx%h' "$art/copied.png")" = "${sw}x${sh}" ] \
    || fail "the copied picture is $(identify -format '%wx%h' "$art/copied.png"), not ${sw}x${sh}"

# The README's picture: the keyboard's cursor on 11 March.
xdotool windowactivate --sync "$cw" key Left Left
sleep 0.5
shoot_window "$cw" "$art/chart.png"

# A size of the trader's own stays, after closing and after a restart.
xdotool windowsize --sync "$cw" 960 560
sleep 0.3
close_window "$chart"
wait_for 5 window_hidden "$chart" || fail "the chart did not close"
app_running || fail "closing the chart ended the program"
# Ctrl+L on the board's current row opens it again.
xdotool windowactivate --sync "$bw" key ctrl+l
cw=$(wait_window "$chart" 10)
[ "$(window_size "$cw")" = 960x560 ] || fail "the chart opened again at $(window_size "$cw"), not 960x560"
close_window "$chart"
close_window "$board"
menu_pick "$win" alt+f e
expect_clean_exit "after the chart"

TZ=UTC TALLOWICK_QUOTES_URL=$standin start_main faketime "$clock" "$TALLOWICK_BIN"
xdotool windowactivate --sync "$win" key ctrl+l
cw=$(wait_window "$chart" 10)
[ "$(window_size "$cw")" = 960x560 ] || fail "after a restart the chart opened at $(window_size "$cw"), not 960x560"
close_window "$chart"
wait_for 5 window_hidden "$chart" || fail "the chart did not close after the restart"
menu_pick "$win" alt+f e
expect_clean_exit "after the chart's restart"

# At twice the scale on this 1280 x 1024 screen, the chart kept at 900 x 560
# opens within the screen, whole.
QT_SCALE_FACTOR=2 TZ=UTC TALLOWICK_QUOTES_URL=$standin start_main faketime "$clock" "$TALLOWICK_BIN"
xdotool windowactivate --sync "$win" key ctrl+l
cw=$(wait_window "$chart" 10)
read -r cx cy < <(window_origin "$cw")
IFS=x read -r cwidth cheight <<<"$(window_size "$cw")"
[ "$cx" -ge 0 ] && [ "$cy" -ge 0 ] && [ $((cx + cwidth)) -le 1280 ] && [ $((cy + cheight)) -le 1024 ] \
    || fail "at 2x the chart opened ${cwidth}x${cheight} at $cx,$cy, off the 1280 x 1024 screen"
close_window "$chart"
wait_for 5 window_hidden "$chart" || fail "the chart did not close at 2x"
menu_pick "$win" alt+f e
expect_clean_exit "after the chart at 2x"
echo PASS
