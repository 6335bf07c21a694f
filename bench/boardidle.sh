#!/bin/bash
# boardidle.sh BUILD [SECONDS]: what the program costs while it sits in the
# tray with the market closed (Saturday 14 March 2026, noon in New York, ten
# symbols in the table, Tiingo chosen): as it always has (watching off), and
# with the level board watching. Each run is measured for SECONDS (30) once
# it has settled: the CPU time and the wake-ups (context switches) of all
# its threads. Prints a table with the ratios.
set -euo pipefail
build=$1
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"
trap stop_all EXIT
settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"

# "ticks wake-ups" of process $1 so far, all threads together.
costs() {
    local ticks switches
    ticks=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    switches=$(cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }')
    echo "$ticks $switches"
}

# The table's ten symbols, as the table page stores them.
table() {
    local cookies='"@ByteArray(rowCount=10; path=/full_version/html/full_version/)"' k=1 symbol
    for symbol in IBM MSFT AAPL KO PEP XOM CVX JPM GS WMT; do
        cookies+=", \"@ByteArray(symbol_$k=$symbol; path=/full_version/html/full_version/)\""
        k=$((k + 1))
    done
    echo "cookieJar=$cookies"
}

start_xvfb
start_tray
"$build/tests/quote-provider-standin" >"$XDG_RUNTIME_DIR/standin.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 grep -q '^listening on ' "$XDG_RUNTIME_DIR/standin.log" || fail "the stand-in did not start"
port=$(sed -n 's/^listening on 127\.0\.0\.1://p' "$XDG_RUNTIME_DIR/standin.log")

declare -A cpu wakeups
for watch in false true; do
    mkdir -p "$(dirname "$settings")"
    printf '[General]\n%s\n\n[LevelBoard]\nwatch=%s\n\n[QuoteSource]\nprovider=tiingo\napiKey=good-key\n' \
        "$(table)" "$watch" >"$settings"
    TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$port \
        start_main faketime '2026-03-14 16:00:00' "$build/tallowick-calculator"
    wait_for 10 has_tray_icon || fail "no tray icon"
    read -r tx ty < <(tray_icon_centre)
    click_at "$tx" "$ty"
    wait_for 5 window_hidden "Tallowick Calculator" || fail "the tray click did not hide the window"
    sleep 5
    program=$(pgrep -P "$APP_PID") # faketime runs it as its child
    read -r ticks0 switches0 < <(costs "$program")
    sleep "$seconds"
    read -r ticks1 switches1 < <(costs "$program")
    cpu[$watch]=$(( (ticks1 - ticks0) * 1000 / $(getconf CLK_TCK) ))
    wakeups[$watch]=$((switches1 - switches0))
    kill -TERM "$program"
    wait_app_exit 10
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print (a == 0 ? "1.00" : "-"); else printf "%.2f", a / b }'; }
echo "Idle in the tray, market closed, $seconds s after settling"
echo
echo "| figure | watching off (as before) | watching on | ratio |"
echo "| --- | --- | --- | --- |"
echo "| CPU time | ${cpu[false]} ms | ${cpu[true]} ms | $(ratio "${cpu[true]}" "${cpu[false]}") |"
echo "| wake-ups | ${wakeups[false]} | ${wakeups[true]} | $(ratio "${wakeups[true]}" "${wakeups[false]}") |"
