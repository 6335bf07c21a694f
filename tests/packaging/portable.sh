#!/bin/bash
# Builds the self-contained package PORTABLE_DEB with the command given as
# arguments, checks what it declares and holds and what Debian's checker
# (lintian) finds, unpacks it into a scratch root and runs the unpacked
# program under Xvfb. This system has a Qt of its own: every library must
# still resolve inside the package or in the system set, and the running
# program must have loaded nothing else. Needs APP_ID.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-portable.XXXXXX")
APP_LOG=$scratch/app.log
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/../../dist/systemlibs.sh"
source "$here/debcheck.sh"
trap 'stop_all; rm -rf "$scratch"' EXIT

"$@" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; fail "the package was not built"; }
deb=$PORTABLE_DEB
dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tallowick-calculator-portable ] || fail "package is named '$(field Package)'"
[ "$(field Conflicts)" = tallowick-calculator ] || fail "Conflicts is '$(field Conflicts)'"
declared=$(declared_packages "$deb")
for lib in libc6 libstdc++6 libx11-6; do
    grep -qxF "$lib" <<<"$declared" || fail "Depends lacks $lib: $(field Depends)"
done
for pkg in $declared; do
    system_package "$pkg" || fail "Depends names $pkg, outside the system set"
done

private=usr/lib/tallowick-calculator
expect_contents "$deb" usr/bin/tallowick-calculator "$private/bin/tallowick-calculator" \
    "$private/bin/qt.conf" "$private/plugins/platforms/libqxcb.so" "$private/lib/libQt5WebKit.so.5"
expect_lintian_clean "$deb"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
bundle=$root/$private
check_linked "$bundle" || fail "the package's libraries do not all resolve inside it or in the system set"
expect_manual_and_changelog "$root" "$(field Version)"

start_xvfb
QT_DEBUG_PLUGINS=1 start_main "$bundle/bin/tallowick-calculator"
check_loaded "$bundle" "$APP_PID" "$APP_LOG" || fail "the program went outside the package"
exit_by_file_menu "$win"
expect_clean_exit "(the unpacked self-contained copy)"
echo PASS
