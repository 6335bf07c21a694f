#!/bin/bash
# Windows asked for by their keys the moment the main window first paints,
# before the program has filled them: each appears whole, as a picture taken
# later shows it, never blank or half-built. A symbol typed into the table at
# once is kept for it, and "Get Stock Prices" pressed the moment the table
# appears fetches it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/earlywindows
mkdir -p "$art"
main="Tallowick Calculator"
table="Tallowick Calculator Table"
settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"

start_xvfb
start_wm
{ read -r gx gy; read -r ax ay; read -r mx my _; } <<<"$(probe "$table" \
    '|input[value="Get Stock Prices"]' '|#calcTable td.A input' 'box=|#ad_frame')"
start_standin "$art/standin.log"

# Starts the program, Tiingo with the stand-in's key chosen and ten stored
# rows, KO and XOM in the first two (ten rows as the probe measured), with
# the watcher running the steps $@ from the main
# window's first paint; what the watcher reports goes to $art/$run.log.
start_watched() {
    mkdir -p "$(dirname "$settings")"
    cat >"$settings" <<CONF
[General]
cookieJar="@ByteArray(rowCount=10; path=/full_version/html/full_version/)", "@ByteArray(symbol_1=KO; path=/full_version/html/full_version/)", "@ByteArray(symbol_2=XOM; path=/full_version/html/full_version/)"

[QuoteSource]
provider=tiingo
apiKey=good-key
CONF
    chmod 600 "$settings"
    "$E2E_PAINTWATCH" "paint=$main" "$@" >"$art/$run.log" 2>&1 &
    local watcher=$!
    TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port \
        start_app faketime '2026-03-13 16:00:00' "$TALLOWICK_BIN"
    wait "$watcher" || fail "$run: the watcher failed: $(cat "$art/$run.log")"
    echo "$run: $(tr '\n' ' ' <"$art/$run.log")"
}

# Whether window $1 shows now what the watcher saw at its first paint
# ($art/$run-first.ppm), but for what lies right of and below the point
# "x y" $2, if given.
shows_what_it_first_showed() {
    local mask=()
    [ -z "${2:-}" ] || mask=(-fill black -draw "rectangle ${2/ /,} 100000,100000")
    shoot_window "$1" "$art/$run-later.png"
    /usr/bin/convert "$art/$run-first.ppm" "${mask[@]}" "$art/$run-first-masked.png"
    /usr/bin/convert "$art/$run-later.png" "${mask[@]}" "$art/$run-later-masked.png"
    differing=$(pixels_differing "$art/$run-first-masked.png" "$art/$run-later-masked.png")
    # A caret may blink between the two.
    [ "$differing" -le 40 ]
}

quit_app() {
    xdotool key ctrl+q
    expect_clean_exit "after $run"
    : >"$APP_LOG"
}

# Tools, "Calc Table" by its keys: the stored rows are there from the start.
run=table
start_watched "keys=key alt+t Return" "paint=$table" "save=$art/$run-first.ppm"
sleep 2
# The message frame at the bottom right is filled from the maker's site
# after the page, by design: it is left out.
shows_what_it_first_showed "$(find_window "$table")" "$mx $my" \
    || fail "the table first showed something else than later ($differing pixels differ)"
quit_app

# The same with IBM typed at once: it goes into the first symbol box, where
# "Get Stock Prices", pressed the moment the window appears, fetches it.
run=typed
start_watched "keys=key alt+t Return" "keys=type IBM" "paint=$table" "save=$art/$run-first.ppm"
tbl=$(find_window "$table")
click_in_window "$tbl" "$gx" "$gy"
wait_for 15 grep -q '^/tiingo/daily/IBM/prices?' "$art/standin.log" \
    || fail "the symbol typed at once and Get Stock Prices asked nothing for IBM"
high_filled() {
    shoot_window "$tbl" "$art/$run-now.png"
    crop "$art/$run-now.png" "$art/$run-high-now.png" $((ax - 20)) $((ay - 5)) 40 10
    crop "$art/$run-first.ppm" "$art/$run-high-first.png" $((ax - 20)) $((ay - 5)) 40 10
    [ "$(pixels_differing "$art/$run-high-first.png" "$art/$run-high-now.png")" -gt 20 ]
}
wait_for 10 high_filled || fail "Get Stock Prices left the first row's prices empty"
quit_app

# "&Help", "&Help": the topics and the index page.
run=help
start_watched "keys=key alt+h h" "paint=Help" "save=$art/$run-first.ppm"
sleep 2
shows_what_it_first_showed "$(find_window Help)" \
    || fail "the help window first showed something else than later ($differing pixels differ)"
quit_app

# "&Help", "&About", then its terms of use the moment it appears.
run=about
start_watched "keys=key alt+h a" "paint=About" "still" "keys=key ctrl+Tab" "next" "save=$art/$run-first.ppm"
sleep 2
shows_what_it_first_showed "$(find_window About)" \
    || fail "the About dialog's terms first showed something else than later ($differing pixels differ)"
xdotool key Escape
wait_for 5 window_hidden About || fail "Escape did not close the About dialog"
quit_app
echo PASS
