#!/bin/bash
# Runs inside a minimal Debian system without network (see debian.sh):
# installs the self-contained package with apt from what was downloaded
# before, checks that nothing it links or loads lies outside the package and
# the system set, reads its manual page, and uses it as a person would under
# this system's own Xvfb.
#   insystem.sh DEB   with SUITE and TEST_PACKAGES in the environment
set -euo pipefail
t=$(cd "$(dirname "$0")" && pwd)
deb=$1
bundle=/usr/lib/tallowick-calculator
source "$t/systemlibs.sh"
APP_LOG=$t/app.log
source "$t/lib.sh"
trap stop_all EXIT

install_offline() {
    apt-get install -y -qq --no-install-recommends "$@" >"$t/apt.log" 2>&1 \
        || { cat "$t/apt.log" >&2; fail "apt could not install $* on $SUITE from the prepared downloads"; }
}

installed() { dpkg-query -W -f '${Package}\n' | sort; }
before=$(installed)
install_offline "$deb"
pulled=$(comm -13 <(echo "$before") <(installed))
echo "$SUITE: apt installed" $pulled
closure=$(system_closure)
for pkg in $pulled; do
    [ "$pkg" = tallowick-calculator-portable ] || grep -qxF "$pkg" <<<"$closure" \
        || fail "installing the package on $SUITE pulled in $pkg, which the system set does not need"
done

check_linked "$bundle" \
    || fail "the package's libraries do not all resolve inside it or in the system set on $SUITE"

install_offline $TEST_PACKAGES
# The manual page, asked for by name as a person would, renders cleanly with
# this system's own man and groff.
page=$(man -w tallowick-calculator 2>&1) || fail "man finds no page for tallowick-calculator on $SUITE: $page"
warnings=$(MANWIDTH=80 man --warnings tallowick-calculator 2>&1 >/dev/null) \
    || fail "man could not render the manual page on $SUITE: $warnings"
[ -z "$warnings" ] || fail "the manual page renders with warnings on $SUITE:"$'\n'"$warnings"

export HOME=$t/home XDG_CONFIG_HOME=$t/config XDG_RUNTIME_DIR=$t/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
start_xvfb

# The probe is the test build's, run with the package's Qt.
E2E_PROBE=$t/e2e_probe
field() { echo "iframeMain|#$1"; }
{ read -r ax ay; read -r bx by; read -r cx cy; read -r ex ey; read -r kx ky; } <<<"$(
    LD_LIBRARY_PATH=$t/lib:$bundle/lib QT_PLUGIN_PATH=$bundle/plugins \
        probe "Tallowick Calculator" "$(field A)" "$(field B)" "$(field C)" "$(field E)" \
              'iframeMain|input[value="Calculate"]')"

QT_DEBUG_PLUGINS=1 start_app /usr/bin/tallowick-calculator
win=$(wait_window "Tallowick Calculator" 60)
size=$(window_size "$win")
[ "$size" = 395x573 ] || fail "the main window is $size on $SUITE"

clipboard() { xclip -o -selection clipboard 2>/dev/null; }
# Whether the field at ($1, $2) reads $3, as copied by the program itself.
field_reads() {
    click_in_window "$win" "$1" "$2"
    xdotool key ctrl+a ctrl+c
    wait_for 2 sh -c '[ "$(xclip -o -selection clipboard)" = "$0" ]' "$3"
}
# Until the page takes keys, typed text is lost: type again then.
enter() {
    click_in_window "$win" "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 20 "$3"
    field_reads "$@"
}
wait_for 60 enter "$ax" "$ay" 25.40 || fail "the high field never took '25.40' on $SUITE"
enter "$bx" "$by" 24.10 || fail "the low field did not take '24.10'"
enter "$cx" "$cy" 25.00 || fail "the close field did not take '25.00'"
click_in_window "$win" "$kx" "$ky"
wait_for 10 field_reads "$ex" "$ey" 25.567 \
    || fail "First Resistance reads '$(clipboard)' instead of 25.567 on $SUITE"

check_loaded "$bundle" "$APP_PID" "$APP_LOG" || fail "the program went outside the package on $SUITE"

exit_by_file_menu "$win"
expect_clean_exit "on $SUITE"
echo "PASS ($SUITE)"
