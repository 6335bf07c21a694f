#!/bin/bash
# soak.sh BUILD [--weeks N] [SESSION_RATE]: N weeks in the tray (1). The
# real program under Xvfb with a tray, ten symbols in its table, Watch on and
# the board never opened, against the providers' stand-in and its moving
# market (Tiingo), from Thursday 2 April 2026 to Thursday 9 April, Good
# Friday and a weekend between, and each further week to the next Thursday
# with its Friday's session in place of Thursday's (about 11 minutes a
# week), on clocks run by libfaketime: SESSION_RATE (300) times real time
# from half an hour before each session's opening to its close, 20,000 times
# while the exchange is closed, and real time for two minutes on Saturday.
# Where the program asks for ten symbols' daily bars at once (each opening,
# the wake) the clocks slow to 20 times for three minutes: each answer is
# work for both processes, which a faster clock would turn into timeouts no
# real machine sees.
# Inside each week the stand-in is silent for the first hour of Monday's
# session and answers 429 with Retry-After for a quarter of an hour on
# Tuesday; the laptop sleeps from Tuesday 22:00 to Wednesday noon and wakes
# with its clock an hour fast, and a time sync puts it back at 13:00.
# Prints the report (bench/soakreport.awk); SOAK_ARTIFACTS keeps the logs,
# with the program's memory map after each session (smaps.DATE).
#
# One faketime wrapper starts both, so that they share libfaketime's start
# (FAKETIME_DONT_RESET), and each reads a clock file: the world's for the
# stand-in, the laptop's for the program, the same file but while the
# laptop's clock is wrong. A clock file says "@BASE xRATE": the time at the
# shared start and the speed. libfaketime reads it at most once a second
# (FAKETIME_CACHE_DURATION=1: read at every look at the clock, from several
# threads at once, it now and then gives a time months off). So the two
# processes stop while their clocks change and go on once that second has
# passed, their clocks where they were or jumped as meant: a new speed
# moves BASE so that no time passes. A program asleep only sees a new
# speed when it wakes: after each speed-up a property change on its tray
# icon wakes it, which costs it nothing else.
set -euo pipefail
build=$1
shift
weeks=1
if [ "${1:-}" = --weeks ]; then
    weeks=${2:-}
    shift 2 || true
fi
[[ $weeks =~ ^[1-9][0-9]*$ ]] || { echo "usage: soak.sh BUILD [--weeks N] [SESSION_RATE]" >&2; exit 2; }
session_rate=${1:-300}
closed_rate=20000
burst_rate=20
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"
trap stop_all EXIT
work=${SOAK_ARTIFACTS:-$XDG_RUNTIME_DIR/soak}
mkdir -p "$work"
world_rc=$work/world.rc
laptop_rc=$work/laptop.rc
settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"
symbols=(IBM MSFT AAPL KO PEP XOM CVX JPM GS WMT)

# Times are whole milliseconds since the epoch, real or on the clocks.
export TZ=UTC
at() { echo $(($(TZ=America/New_York date -d "$1" +%s) * 1000)); }
now_ms() { local us=${EPOCHREALTIME/[.,]/}; now=$((us / 1000)); }
rate=1
base=$(at '2026-04-02 08:50')
ahead=0 # the laptop's clock less the world's
start=0
week=1

clock_line() { printf '@%(%F %T)T.%03d x%d\n' $(($1 / 1000)) $(($1 % 1000)) "$rate"; }
write_clocks() {
    clock_line "$base" >"$world_rc.new"
    mv "$world_rc.new" "$world_rc"
    if [ "$ahead" = 0 ]; then
        ln -sfn "$(basename "$world_rc")" "$laptop_rc.new"
    else
        clock_line $((base + ahead)) >"$laptop_rc.new"
    fi
    mv -T "$laptop_rc.new" "$laptop_rc"
}
world_ms() { now_ms; world=$((base + (now - start) * rate)); }
sleep_ms() { [ "$1" -le 0 ] || sleep "$(($1 / 1000)).$(printf %03d $(($1 % 1000)))"; }
wait_until() {
    world_ms
    sleep_ms $((($1 - world) / rate))
}
# "TIME KEY LOAD WEEK": when, on the world's clock, something happened.
mark() { world_ms; echo "$world $1 $(cut -d' ' -f1 /proc/loadavg) $week" >>"$work/events"; }

# The shared start as the stand-in's clock shows it: of three asks, the
# quickest's midpoint.
sync_start() {
    local best=1000000 t0 seen
    for _ in 1 2 3; do
        now_ms
        t0=$now
        seen=$(curl -sf "$standin/standin/clock")
        now_ms
        if [ $((now - t0)) -lt "$best" ]; then
            best=$((now - t0))
            start=$(((t0 + now) / 2 - ($(date -d "$seen" +%s%3N) - base) / rate))
        fi
    done
}
# change_clocks RATE JUMP AHEAD [KEY]: the clocks go on at RATE, the
# world's JUMP ms on, the laptop's AHEAD ms ahead of it; KEY marks the
# moment in the events and in the program's log.
change_clocks() {
    local resume
    kill -STOP "$program" "$standin_pid" || fail "the program or the stand-in has ended"
    world_ms
    resume=$((now + 2200))
    rate=$1
    base=$((world + $2 - (resume - start) * rate))
    ahead=$3
    write_clocks
    if [ -n "${4:-}" ]; then
        echo "$((world + $2)) $4 $(cut -d' ' -f1 /proc/loadavg) $week" >>"$work/events"
        echo "#soak $4" >>"$APP_LOG"
    fi
    now_ms
    sleep_ms $((resume - now))
    kill -CONT "$program" "$standin_pid"
}
set_rate() {
    change_clocks "$1" 0 "$ahead"
    sync_start
}
# Faster only from a quiet moment, with the program woken to see it.
speed_up() { set_rate "$1"; nudge; }
nudge() { xprop -id "$icon" -f _TALLOWICK_SOAK 32c -set _TALLOWICK_SOAK "$RANDOM"; }
fault() { curl -sf "$standin/standin/$1" >/dev/null; }

# "KEY rss_kb threads fds anonymous_kb week" of the program, its threads'
# names and its memory map. Threads and descriptors are the fewest of three
# looks a tenth of a second apart (about half an hour on the closed clock,
# well before the next thing the plan does): a worker or a connection of the
# moment is no part of what the program keeps.
footprint() {
    local threads=1000 fds=1000 n look
    for look in 1 2 3; do
        [ "$look" = 1 ] || sleep 0.1
        n=$(ls "/proc/$program/task" | wc -l)
        [ "$n" -ge "$threads" ] || threads=$n
        n=$(ls "/proc/$program/fd" | wc -l)
        [ "$n" -ge "$fds" ] || fds=$n
    done
    echo "$1 $(awk '/^VmRSS/ { print $2 }' "/proc/$program/status") $threads $fds" \
        "$(awk '/^RssAnon/ { print $2 }' "/proc/$program/status") $week" >>"$work/footprint"
    echo "$1: $(cat /proc/"$program"/task/*/comm 2>/dev/null | sort | uniq -c | tr -s ' \n' ' ')" >>"$work/threads"
    cat "/proc/$program/smaps" >"$work/smaps.$1"
}
# "cpu_ms" and a "TID:NAME:WAKE-UPS" for each thread so far. A wake-up is
# a voluntary context switch: the thread slept and something woke it.
costs() {
    local task
    echo "$(($(awk '{ print $14 + $15 }' "/proc/$program/stat") * 1000 / $(getconf CLK_TCK)))"
    for task in /proc/"$program"/task/*; do
        echo "${task##*/}:$(tr ' ' _ <"$task/comm" 2>/dev/null):$(awk '/^voluntary_ctxt_switches/ { print $2 }' \
            "$task/status" 2>/dev/null)"
    done
}
# The idle cost from now to world time $2: "KEY WEEK minutes cpu_ms" and
# each thread's wake-ups, "NAME:N" with the GUI thread as "GUI".
idle() {
    local before after from
    world_ms
    from=$world
    before=$(costs)
    wait_until "$2"
    after=$(costs)
    world_ms
    awk -v key="$1 $week" -v minutes=$(((world - from) / 60000)) -v gui="$program" -F: '
        NR == FNR { if (FNR == 1) cpu0 = $0; else was[$1] = $3; next }
        FNR == 1 { line = key " " minutes " " $0 - cpu0; next }
        { line = line " " ($1 == gui ? "GUI" : $2) ":" $3 - was[$1] }
        END { print line }' <(echo "$before") <(echo "$after") >>"$work/idle"
}
# Ten daily-bar requests go at the opening: slowed for them. A fault
# ("KEY REQUEST") begins a minute before it.
session() {
    wait_until "$(at "$1 09:00")"
    set_rate "$session_rate"
    wait_until "$(at "$1 09:29")"
    set_rate $burst_rate
    [ -z "${2:-}" ] || { mark "$2"; fault "$3"; }
    wait_until "$(at "$1 09:32")"
    speed_up "$session_rate"
}
close() {
    wait_until "$(at "$1 16:02")"
    speed_up $closed_rate
    wait_until "$(at "$1 17:00")"
    footprint "$1"
}

# The table's ten symbols as its page stores them, Watch on, the classic
# method, Tiingo with the stand-in's key in the settings (no keyring here).
cookies='"@ByteArray(rowCount=10; path=/full_version/html/full_version/)"'
for k in "${!symbols[@]}"; do
    cookies+=", \"@ByteArray(symbol_$((k + 1))=${symbols[$k]}; path=/full_version/html/full_version/)\""
done
mkdir -p "$(dirname "$settings")"
printf '[General]\ncookieJar=%s\n\n[LevelBoard]\nwatch=true\nmethod=classic\n\n[QuoteSource]\nprovider=tiingo\napiKey=good-key\n' \
    "$cookies" >"$settings"
chmod 600 "$settings"

start_xvfb
start_tray
port=$((20000 + RANDOM % 20000))
standin=http://127.0.0.1:$port
write_clocks
launch() {
    FAKETIME_DONT_RESET=1 FAKETIME_CACHE_DURATION=1 faketime -f "$(cat "$world_rc")" env -u FAKETIME bash -c '
        FAKETIME_TIMESTAMP_FILE=$1 "$2" --market --port "$3" >"$4" 2>&1 &
        until (exec 3<>"/dev/tcp/127.0.0.1/$3") 2>/dev/null; do :; done
        FAKETIME_TIMESTAMP_FILE=$5 TALLOWICK_QUOTES_URL=http://127.0.0.1:$3 \
            QT_MESSAGE_PATTERN="%{time yyyy-MM-ddTHH:mm:ss.zzz} %{message}" exec "$6"' \
        soak "$world_rc" "$build/tests/quote-provider-standin" "$port" "$work/standin.log" "$laptop_rc" \
        "$build/tallowick-calculator"
}
now_ms
start=$now
start_main launch
sync_start
program=$(pgrep -P "$(pgrep -P "$APP_PID")") # the subshell's faketime's child
standin_pid=$(pgrep -P "$program")
E2E_PIDS+=("$standin_pid")
wait_for 10 has_tray_icon || fail "no tray icon"
icon=$(xwininfo -root -tree | awk '/"tallowick-calculator": \("tallowick-calculator"/ {
    split($(NF-1), g, /[x+]/); if (g[1] <= 64 && g[2] <= 64) { print $1; exit } }')
read -r tx ty < <(tray_icon_centre)
click_at "$tx" "$ty"
wait_for 5 window_hidden "Tallowick Calculator" || fail "the tray click did not hide the window"
speed_up "$session_rate"
mark start

# The date $1 days after the week's Thursday.
on() { date -d "2026-04-02 +$(($1 + 7 * (week - 1))) days" +%F; }
# A closed stretch of a day and a half from midnight before day $1 (Friday
# in the first week, Saturday after), then two minutes at real time.
weekend() {
    wait_until "$(at "$(on "$1") 00:00")"
    idle closed "$(at "$(on $(($1 + 1))) 12:00")"
    set_rate 1
    world_ms
    idle realtime $((world + 120000))
    speed_up $closed_rate
}
# From the week's first session to Thursday's close: the faults of Monday
# and Tuesday, the sleep from Tuesday night to Wednesday noon.
a_week() {
    if [ "$week" = 1 ]; then
        close "$(on 0)"
        weekend 1
    else
        session "$(on 1)"
        close "$(on 1)"
        weekend 2
    fi

    session "$(on 4)" silent 'silent?seconds=3600'
    close "$(on 4)"

    session "$(on 5)"
    wait_until "$(at "$(on 5) 11:00")"
    mark refused
    fault 'refuse?seconds=900'
    close "$(on 5)"

    # The laptop sleeps at 22:00 and wakes at noon, its clock an hour fast; a
    # time sync puts it right at 13:00.
    wait_until "$(at "$(on 5) 21:45")"
    set_rate "$session_rate"
    wait_until "$(at "$(on 5) 22:00")"
    mark sleep
    change_clocks $burst_rate $((14 * 3600 * 1000)) $((3600 * 1000)) wake
    sync_start
    wait_until "$(at "$(on 6) 12:03")"
    speed_up "$session_rate"
    wait_until "$(at "$(on 6) 13:00")"
    change_clocks "$session_rate" 0 0 sync
    close "$(on 6)"

    session "$(on 7)"
    close "$(on 7)"
}
for ((week = 1; week <= weeks; week++)); do
    a_week
done
week=$weeks
mark end
kill -TERM "$program"
wait_app_exit 10

# The bars the levels came from, for the report to check them against.
for symbol in "${symbols[@]}"; do
    curl -sf -H 'Authorization: Token good-key' "$standin/tiingo/daily/$symbol/prices?startDate=2026-03-30" |
        tr '{' '\n' | sed -n "s/^\"date\":\"\([0-9-]*\)T[^,]*,\"close\":\([0-9.]*\),\"high\":\([0-9.]*\),\"low\":\([0-9.]*\),.*/$symbol \1 \2 \3 \4/p"
done >"$work/bars"
cp "$APP_LOG" "$work/program.log"
awk -v rate="$session_rate" -f "$here/soakreport.awk" "$work/events" "$work/footprint" "$work/idle" "$work/bars" \
    "$work/standin.log" "$work/program.log"
