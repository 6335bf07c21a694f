#!/bin/bash
# The table's levels taken out of the program as a trader takes them, on
# Friday 13 March 2026, noon in New York, with Tiingo chosen and the
# providers' stand-in: IBM and MSFT typed into the table, fetched and
# calculated. The page's fields, read back by Tab and the clipboard, are
# then the rows of the file that Ctrl+E writes under a chosen name, and of
# a second export that only accepts the dialog's proposal (the same folder,
# levels-2026-03-13.csv); Ctrl+C in a field with nothing selected puts the
# same rows on the clipboard, tab-separated and as HTML; Ctrl+P and the
# print dialog's "Print to File (PDF)" print the table with its header, and
# pdftotext finds the symbols and their levels in it. The level board, opened
# from there, prints its rows as text too: each stock's last price and the
# levels either side of it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
trap stop_all EXIT
art=${E2E_ARTIFACTS:-/tmp}/export
mkdir -p "$art"
rm -f "$art"/*.csv "$art"/*.pdf
table="Tallowick Calculator Table"
header=(symbol session high low close P R1 S1 R2 S2 S3 SR SS PS)

start_xvfb
start_wm
read -r r1x r1y <<<"$(probe "$table" '|#calcTable tr:nth-child(2) td.symbol input')"
start_standin "$art/standin.log"
start_main_on_standin
open_table "$win"
shoot_window "$tbl" "$art/table.png"

# The keyboard starts in the first symbol box; Enter fetches a row and moves
# on, Enter in a price box calculates.
xdotool type --delay 50 IBM
xdotool key Return
xdotool type --delay 50 MSFT
xdotool key Return
wait_for 15 grep -q '^/tiingo/daily/MSFT/prices?' "$art/standin.log" || fail "MSFT was not fetched"
xdotool key Tab Return

clipboard() { timeout 5 xclip -o -selection clipboard "$@" 2>/dev/null || true; }
# The field with the keyboard, copied whole; the clipboard first holds a
# mark, so that what is read is what this copy put there.
copied_field() {
    printf 'mark' | xclip -i -selection clipboard
    xdotool key ctrl+a ctrl+c
    wait_for 5 sh -c '[ "$(timeout 5 xclip -o -selection clipboard)" != mark ]' || fail "Ctrl+C copied no field"
    clipboard
}
# Each of the two rows' 13 fields, from the first symbol box on by Tab.
click_in_window "$tbl" "$r1x" "$r1y"
rows=()
for row in 1 2; do
    fields=()
    for cell in $(seq 13); do
        fields+=("$(copied_field)")
        xdotool key Tab
    done
    # The session of fetched prices is no field: the day before the test's.
    rows+=("${fields[0]}"$'\t'2026-03-12$'\t'"$(IFS=$'\t'; echo "${fields[*]:1}")")
done
[[ ${rows[0]} == IBM$'\t'* && ${rows[1]} == MSFT$'\t'* ]] || fail "the rows read back are not IBM's and MSFT's: ${rows[*]}"
[[ ${rows[0]} != *$'\t\t'* && ${rows[1]} != *$'\t\t'* ]] || fail "a field was empty: ${rows[*]}"
tsv=$(IFS=$'\t'; echo "${header[*]}")$'\n'${rows[0]}$'\n'${rows[1]}
printf '%s\n' "$tsv" | sed 's/\t/,/g; s/$/\r/' >"$art/expected.csv"

# Ctrl+E, a name of our own in the dialog's file box, Enter.
export_levels() {
    xdotool windowactivate --sync "$tbl" key ctrl+e
    wait_window "Export Levels" 10 >/dev/null
    sleep 0.5 # the dialog takes keys once it has the focus
    [ -z "${1:-}" ] || { xdotool key ctrl+a; xdotool type --delay 20 "$1"; }
    xdotool key Return
    wait_for 10 window_hidden "Export Levels" || fail "the export dialog stayed open"
}
export_levels "$art/chosen.csv"
wait_for 5 test -s "$art/chosen.csv" || fail "Ctrl+E wrote no file under the chosen name"
cmp "$art/expected.csv" "$art/chosen.csv" \
    || fail "the file's rows differ from the page's fields: $(diff "$art/expected.csv" "$art/chosen.csv")"
export_levels
wait_for 5 test -s "$art/levels-2026-03-13.csv" \
    || fail "the dialog did not propose levels-2026-03-13.csv in the folder of the last export: $(ls "$art")"
cmp "$art/chosen.csv" "$art/levels-2026-03-13.csv" || fail "the second export differs from the first"

# Copy: the last field read still has its text selected; End leaves it none.
printf 'mark' | xclip -i -selection clipboard
xdotool key End ctrl+c
wait_for 5 sh -c '[ "$(timeout 5 xclip -o -selection clipboard)" != mark ]' || fail "Ctrl+C copied nothing"
[ "$(clipboard)" = "$tsv" ] || fail "the clipboard's text is not the rows tab-separated: $(clipboard)"
html=$(clipboard -t text/html)
[[ $html == *'<td>IBM</td><td>2026-03-12</td>'* && $html == *'<td>MSFT</td>'* ]] \
    || fail "the clipboard's HTML lacks the rows: $html"

print_to "$tbl" "$art/table.pdf"
for expected in "$table" "Prices of 2026-03-12" "Printed 2026-03-13 " ${rows[0]} ${rows[1]}; do
    [[ $text == *"$expected"* ]] || fail "the printed table lacks '$expected': $text"
done

# The board's live prices are the stand-in's last closes, 172.10.
xdotool windowactivate --sync "$tbl" key ctrl+b
bw=$(wait_window "Tallowick Level Board" 10)
wait_for 10 grep -q '^/iex/' "$art/standin.log" || fail "the board asked no live prices"
sleep 1 # the answer reaches the board
print_to "$bw" "$art/board.pdf"
for expected in "Tallowick Level Board" "Levels from 2026-03-12" "Pivot 171.783" "Sub-Resistance 172.425"; do
    [[ $text == *"$expected"* ]] || fail "the printed board lacks '$expected': $text"
done
[ "$(grep -c '^ *\(IBM\|MSFT\) .* 172\.10 ' <<<"$text")" = 2 ] \
    || fail "the printed board lacks a row with the last price for each stock: $text"
close_window "Tallowick Level Board"

close_window "$table"
menu_pick "$win" alt+f e
expect_clean_exit "after exporting the table"
echo PASS
