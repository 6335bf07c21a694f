# Shared helpers for end-to-end scripts: a private X display with an optional
# tray host and window manager, the program under test, and window lookups.
# Source it; every started process is ended by stop_all.

E2E_PIDS=()
APP_PID=
APP_LOG=${APP_LOG:-$(mktemp "${TMPDIR:-/tmp}/tallowick-app.XXXXXX")}

fail() {
    echo "FAIL: $*" >&2
    [ -s "$APP_LOG" ] && { echo "--- program output:" >&2; cat "$APP_LOG" >&2; }
    exit 1
}

# Polls a command until it succeeds, every 0.1 s for at most $1 seconds.
wait_for() {
    local seconds=$1; shift
    local tries=$((seconds * 10))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}

# Whether the output of the command after $1 is above $1, or is $1. With
# wait_for they run the command anew at every poll, where a $(...) among
# wait_for's own arguments would run once, before the first.
output_above() { local least=$1; shift; [ "$("$@")" -gt "$least" ]; }
output_is() { local wanted=$1; shift; [ "$("$@")" = "$wanted" ]; }

# $1: the screen's size, 1280x1024 unless given.
start_xvfb() {
    # Xvfb picks a free display itself and writes its number to the file:
    # suites started side by side never race for one.
    local numberfile
    numberfile=$(mktemp "${TMPDIR:-/tmp}/tallowick-display.XXXXXX")
    # Without -noreset the server resets when its last client leaves, such as
    # the xdpyinfo below, and refuses the next client for a moment.
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset \
        3>"$numberfile" >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    wait_for 10 test -s "$numberfile" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$numberfile")"
    rm -f "$numberfile"
    wait_for 10 xdpyinfo || fail "Xvfb did not start on $DISPLAY"
}

# A real XEmbed system tray at the top right of the screen.
start_tray() {
    trayer --edge top --align right --widthtype pixel --width 100 --height 32 \
        --SetDockType false --SetPartialStrut false >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    wait_for 10 xdotool search --classname trayer || fail "trayer did not start"
    sleep 1
}

start_wm() {
    openbox --sm-disable >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    # xdotool windowactivate also needs the list of supported hints, which
    # openbox sets a little after it announces itself.
    wait_for 10 wm_ready || fail "openbox did not start"
}

wm_ready() {
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK) == *window* &&
       $(xprop -root _NET_SUPPORTED) == *_NET_ACTIVE_WINDOW* ]]
}

start_app() {
    QT_QPA_PLATFORM=xcb "$@" >>"$APP_LOG" 2>&1 &
    APP_PID=$!
}

# Starts the program and waits for its main window's painted page; sets win.
start_main() {
    start_app "$@"
    win=$(wait_window "Tallowick Calculator")
    wait_painted "$win"
}

# The providers' stand-in (tests/providerstandin.h), on 127.0.0.1:$standin_port;
# each request it takes is a line of $1, which is $standin_log too.
start_standin() {
    standin_log=$1
    # Emptied here, not by the background start: a line left by an earlier
    # run would give the port of a stand-in long gone.
    : >"$1"
    "$QUOTE_PROVIDER_STANDIN" >>"$1" 2>&1 &
    E2E_PIDS+=($!)
    wait_for 10 grep -q '^listening on ' "$1" || fail "the providers' stand-in did not start"
    standin_port=$(sed -n 's/^listening on 127\.0\.0\.1://p' "$1")
}

# Ctrl+P in window $1, and "Print to File (PDF)", the only printer here, into
# file $2, a name of our own in its "Output file" box; sets text to the text
# pdftotext finds in it.
print_to() {
    xdotool windowactivate --sync "$1" key ctrl+p
    wait_window "Print Levels" 10 >/dev/null
    sleep 0.5 # the dialog takes keys once it has the focus
    xdotool key alt+f ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    wait_for 10 window_hidden "Print Levels" || fail "the print dialog stayed open"
    wait_for 10 pdftotext "$2" /dev/null || fail "printing wrote no whole PDF"
    text=$(pdftotext -layout "$2" -)
}

# Sets the live price the stand-in gives symbol $1 to $2.
set_live_price() { curl -sf "http://127.0.0.1:$standin_port/standin/live?symbol=$1&price=$2" >/dev/null; }

# The settings file with provider $1 and the stand-in's key alone, kept in
# the file (no keyring runs in these tests).
store_provider_settings() {
    local settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"
    mkdir -p "$(dirname "$settings")"
    printf '[QuoteSource]\nprovider=%s\napiKey=good-key\n' "$1" >"$settings"
    chmod 600 "$settings"
}

# The settings file with IBM alone in the table and provider $1, its key kept
# in the file; $2, if given, is more of it.
store_ibm_settings() {
    local settings="$XDG_CONFIG_HOME/Tallowick/Tallowick Calculator.conf"
    mkdir -p "$(dirname "$settings")"
    cat >"$settings" <<CONF
[General]
cookieJar="@ByteArray(rowCount=1; path=/full_version/html/full_version/)", "@ByteArray(symbol_1=IBM; path=/full_version/html/full_version/)"

${2:-}

[QuoteSource]
provider=$1
apiKey=good-key
CONF
    chmod 600 "$settings"
}

# The program watching from the start, with Twelve Data on the stand-in and
# IBM alone in the table, at 10:05 in New York on Friday 13 March 2026:
# IBM's First Resistance is 173.067 (Thursday's bar) and its first price,
# which sets the sides, 172.80. Twelve Data's daily credits, spread over the
# session, give a request every 39 s. $1, if given, is more of the settings
# file. Returns once the first price has come.
IBM_UP="Alert: IBM crossed above First Resistance 173.067 (last 173.500)"
IBM_DOWN="Alert: IBM crossed below First Resistance 173.067 (last 172.800)"
start_watching_on_standin() {
    store_ibm_settings twelvedata "[LevelBoard]
watch=true
${1:-}"
    set_live_price IBM 172.80
    TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port \
        start_main faketime '2026-03-13 14:05:00' "$TALLOWICK_BIN"
    wait_for 10 grep -qx '/quote?symbol=IBM' "$standin_log" || fail "watching asked no live price"
    sleep 1 # the answer reaches the program
}

alert_lines() { grep '^Alert: ' "$APP_LOG" || true; }
alerted() { [ "$(alert_lines)" = "$1" ]; }

# IBM's price walked to $1; waits for the alerts to read $2 in all.
walk_ibm() {
    set_live_price IBM "$1"
    wait_for 60 alerted "$2" || fail "watching did not give the alerts '$2' but '$(alert_lines)'"
}

# A session bus of the script's own, for the program and the services it
# talks to.
start_session_bus() {
    local file
    file=$(mktemp "${TMPDIR:-/tmp}/tallowick-bus.XXXXXX")
    dbus-daemon --session --nofork --print-address=1 >"$file" 2>/dev/null &
    E2E_PIDS+=($!)
    wait_for 10 test -s "$file" || fail "the session bus did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$file")
    export DBUS_SESSION_BUS_ADDRESS
    rm -f "$file"
}

bus_name_owned() {
    local reply
    reply=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1")
    [[ $reply == *"boolean true"* ]]
}

# A desktop notification service on the session bus (python3-dbusmock's)
# listing the capabilities $1; sets notifyd_pid.
start_notification_service() {
    /usr/bin/python3 -m dbusmock --template notification_daemon \
        -p "{\"capabilities\": \"$1\"}" >/dev/null 2>&1 &
    notifyd_pid=$!
    E2E_PIDS+=($!)
    wait_for 10 bus_name_owned org.freedesktop.Notifications || fail "the notification service did not start"
}

# Writes the calls to the notification service, its signals and its
# answers to $1, as dbus-monitor prints them.
monitor_notifications() {
    dbus-monitor --session "interface='org.freedesktop.Notifications'" \
        "type='method_return',sender='org.freedesktop.Notifications'" >"$1" 2>&1 &
    E2E_PIDS+=($!)
    wait_for 10 grep -q NameAcquired "$1" || fail "dbus-monitor did not start"
}

# Makes the notification service answer as if the trader chose action $2 of
# notification $1.
notification_action() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
import dbus
service = dbus.SessionBus().get_object('org.freedesktop.Notifications', '/org/freedesktop/Notifications')
service.EmitSignal('', 'ActionInvoked', 'us', [dbus.UInt32(int(sys.argv[1])), sys.argv[2]],
                   dbus_interface='org.freedesktop.DBus.Mock')
PY
}

# Whether window $1 asks the window manager for attention.
demands_attention() { [[ $(xprop -id "$1" _NET_WM_STATE) == *_NET_WM_STATE_DEMANDS_ATTENTION* ]]; }

# Id of the window, shown or not, whose title is exactly $1.
any_window() {
    local ids
    ids=$(xdotool search --name "^$1\$" 2>/dev/null) || return
    echo "${ids%%$'\n'*}"
}

# The program at noon in New York on Friday 13 March 2026, Tiingo with the
# stand-in's key chosen: the last closed session is the 12th.
start_main_on_standin() {
    store_provider_settings tiingo
    TZ=UTC TALLOWICK_QUOTES_URL=http://127.0.0.1:$standin_port \
        start_main faketime '2026-03-13 16:00:00' "$TALLOWICK_BIN"
}

app_running() { kill -0 "$APP_PID" 2>/dev/null; }
app_ended() { ! app_running; }

# Waits up to $1 seconds for the program to end and sets APP_EXIT to its exit
# code, or to "running". Not for command substitution: only this shell can
# reap its child.
wait_app_exit() {
    APP_EXIT=running
    wait_for "$1" app_ended || return 0
    APP_EXIT=0
    wait "$APP_PID" || APP_EXIT=$?
    APP_PID=
}

# Fails unless the program ends with exit code 0 within ten seconds; $1 says
# after what.
expect_clean_exit() {
    wait_app_exit 10
    [ "$APP_EXIT" = 0 ] || fail "program ended with '$APP_EXIT' instead of 0${1:+ $1}"
}

# "&File", "&Exit" by keys, as on a display without a window manager.
exit_by_file_menu() {
    xdotool windowfocus --sync "$1"
    xdotool key --window "$1" alt+f
    sleep 0.5 # the menu takes keys once it has grabbed the keyboard
    xdotool key e
}

# Id of the visible window whose title is exactly $1.
find_window() {
    local ids
    ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) || return
    echo "${ids%%$'\n'*}"
}

window_visible() { [ -n "$(find_window "$1")" ]; }
window_hidden() { ! window_visible "$1"; }

wait_window() {
    wait_for "${2:-20}" window_visible "$1" || fail "no visible window titled '$1'"
    find_window "$1"
}

window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# Window-relative point to absolute screen coordinates.
window_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'
}

# No --sync: it waits forever when the pointer is already there.
click_at() { xdotool mousemove "$1" "$2" sleep 0.1 click 1; }

# Clicks the point (x, y) given relative to window $1.
click_in_window() {
    local ox oy
    read -r ox oy < <(window_origin "$1")
    click_at $((ox + $2)) $((oy + $3))
}

# Our icons in the tray, one "x y width height" line each: the small windows
# of our class that the tray host has embedded ("WxH+x+y  +absX+absY").
tray_icons() {
    xwininfo -root -tree |
        awk '/"tallowick-calculator": \("tallowick-calculator"/ {
                 split($(NF-1), g, /[x+]/); split($NF, a, /\+/)
                 if (g[1] <= 64 && g[2] <= 64) print a[2], a[3], g[1], g[2]
             }'
}

tray_icon_centre() {
    tray_icons | awk 'NR == 1 { print $1 + int($3 / 2), $2 + int($4 / 2) }'
}

has_tray_icon() { [ -n "$(tray_icons)" ]; }

shoot_window() { import -window "$1" "$2"; }

# Waits until window $1 shows a painted page rather than an empty frame.
wait_painted() {
    wait_for 20 sh -c "[ \$(import -window $1 png:- | convert png:- -format %k info:) -gt 64 ]" \
        || fail "window $1 was never painted"
}

# A helper may be gone already (the tray host and the window manager end
# with the display): that is no failure of the script, which set -e would make
# it in this exit trap. A program run by faketime is ended first: the wrapper
# removes its shared clock once its program has ended, but killed itself it
# leaves a semaphore named after its process number, and a later wrapper
# given that number cannot start.
stop_all() {
    [ -n "$APP_PID" ] && { pkill -TERM -P "$APP_PID" || kill "$APP_PID"; } 2>/dev/null || true
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null
    true
}

# Runs e2e_probe (probe.cpp): it builds its own copy of the window set, with
# a scratch settings store and data folder, and measures it on this display. Call it before
# start_app, while no tray icon of the program is wanted but the tested one,
# and read its answers through $(...), which waits for it to end, so that its
# windows are gone before the program starts.
probe() {
    local config rc=0
    config=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-probe.XXXXXX")
    XDG_CONFIG_HOME=$config XDG_DATA_HOME=$config QT_QPA_PLATFORM=xcb "$E2E_PROBE" "$@" || rc=$?
    rm -rf "$config"
    return $rc
}

# "x y width height" of the program's open pop-up of kind $1, if any: a
# mapped top-level window of ours that the window manager leaves alone
# (override-redirect). A menu or list is any such window but a tool tip; a
# tray message is a tool tip. The tray icon is one too, but lives inside the
# tray.
popup_geometry() {
    local w kind found
    found=$(for w in $(xwininfo -root -children | awk '/\("tallowick-calculator"/ {print $1}'); do
        case $(xprop -id "$w" _NET_WM_WINDOW_TYPE) in
            *_TOOLTIP*) kind=message ;;
            *) kind=menu ;;
        esac
        [ "$kind" = "$1" ] || continue
        xwininfo -id "$w" | awk '/Override Redirect State: yes/ {o=1} /Map State: IsViewable/ {v=1}
            /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
            /Width:/ {w=$2} /Height:/ {h=$2} END {if (o && v) print x, y, w, h}'
    done)
    echo "${found%%$'\n'*}"
}

popup_open() { [ -n "$(popup_geometry menu)" ]; }
popup_closed() { ! popup_open; }
tray_message_shown() { [ -n "$(popup_geometry message)" ]; }
tray_message_gone() { ! tray_message_shown; }

# Tools, "Calc Table" in the main window $1; sets tbl to the table window,
# painted.
open_table() {
    menu_pick "$1" alt+t Return
    tbl=$(wait_window "Tallowick Calculator Table" 10)
    wait_painted "$tbl"
}

# Opens a menu of window $1 with key $2 (alt+f) and picks an entry with key $3.
menu_pick() {
    xdotool windowactivate --sync "$1" key "$2"
    wait_for 5 popup_open || fail "$2 opened no menu"
    # The menu takes keys only once it has grabbed the keyboard, a little
    # after it appears.
    sleep 0.3
    xdotool key "$3"
    wait_for 5 popup_closed || fail "the menu of $2 stayed open after $3"
}

# A click at ($1, $2) in the program's window that opens another page in its
# frame: waits until the window's picture has changed and come to rest. The
# pictures go to the script's folder $art.
click_to_page() {
    shoot_window "$win" "$art/before.png"
    click_in_window "$win" "$1" "$2"
    changed() {
        shoot_window "$win" "$art/after.png"
        [ "$(pixels_differing "$art/before.png" "$art/after.png")" -gt 1000 ]
    }
    wait_for 10 changed || fail "the click at $1,$2 opened no other page"
    settled() {
        cp "$art/after.png" "$art/previous.png"
        shoot_window "$win" "$art/after.png"
        [ "$(pixels_differing "$art/previous.png" "$art/after.png")" = 0 ]
    }
    wait_for 10 settled || fail "the page after the click at $1,$2 never came to rest"
}

# Closes the window titled exactly $1 as its title bar's close button would.
close_window() { wmctrl -F -c "$1"; }

# Number of pixels in which two pictures of the same size differ.
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Cuts the rectangle "x y width height" ($3..$6) out of picture $1 into $2.
crop() { /usr/bin/convert "$1" -crop "${5}x${6}+${3}+${4}" +repage "$2"; }

# Saves into $4 the 60 x 12 picture around point $2,$3 of window $1: one
# level field.
shoot_field() {
    shoot_window "$1" "$4.whole.png"
    crop "$4.whole.png" "$4" $(($2 - 30)) $(($3 - 6)) 60 12
}

# Whether the rectangle "x y width height" ($3..$6) of window $1 shows exactly
# picture $2; what it shows is left in $2 with "-seen" before ".png".
shows_picture() {
    local seen=${2%.png}-seen.png
    shoot_window "$1" "$seen"
    crop "$seen" "$seen" "$3" "$4" "$5" "$6"
    [ "$(pixels_differing "$seen" "$2")" = 0 ]
}

# The runs of colour $3 (as "#RRGGBB") down the column x = $2 of picture $1:
# one "top bottom" line each, top to bottom.
colour_runs() {
    /usr/bin/convert "$1" -crop "1x100000+$2+0" +repage -depth 8 txt:- |
        awk -v c="$3" 'NR > 1 { split($1, p, /[,:]/); y = p[2]
                                if (index($0, " " c " ")) { if (top == "") top = y; bottom = y }
                                else if (top != "") { print top, bottom; top = "" } }
                       END { if (top != "") print top, bottom }'
}
