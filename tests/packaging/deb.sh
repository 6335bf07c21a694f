#!/bin/bash
# Builds the Debian package from the finished build tree, checks what it
# declares and holds and what Debian's checker (lintian) finds, unpacks it
# into a scratch root and runs the unpacked program under Xvfb until it is
# closed through "&File" / "&Exit".
# Needs CPACK_CONFIG (the build tree's CPackConfig.cmake) and APP_ID.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-deb.XXXXXX")
APP_LOG=$scratch/app.log
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/debcheck.sh"
trap 'stop_all; rm -rf "$scratch"' EXIT

cpack --config "$CPACK_CONFIG" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack did not build the package"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tallowick-calculator ] || fail "package is named '$(field Package)'"
[[ "$(field Maintainer)" == *@tallowick.example\> ]] || fail "maintainer is '$(field Maintainer)'"
depends=$(field Depends)
declared=$(declared_packages "$deb")
for lib in libc6 libstdc++6 libqt5core5a libqt5gui5 libqt5widgets5 libqt5network5 \
           libqt5printsupport5 libqt5webkit5; do
    grep -qxF "$lib" <<<"$declared" || fail "Depends lacks $lib: $depends"
done

expect_contents "$deb" usr/bin/tallowick-calculator usr/share/doc/tallowick-calculator/copyright
expect_lintian_clean "$deb"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin/tallowick-calculator
kind=$(file -b "$bin")
[[ $kind == *', stripped'* ]] || fail "installed program is not stripped: $kind"
[[ $(file -b "$root/usr/share/icons/hicolor/32x32/apps/$APP_ID.png") == *'32 x 32'* ]] \
    || fail "the 32x32 icon is not a 32 x 32 PNG"
entry=$root/usr/share/applications/$APP_ID.desktop
grep -qx 'Exec=tallowick-calculator' "$entry" || fail "desktop entry does not start the installed program"
grep -qx "Icon=$APP_ID" "$entry" || fail "desktop entry does not name the installed icon"
expect_manual_and_changelog "$root" "$(field Version)"

start_xvfb
start_main "$bin"
exit_by_file_menu "$win"
expect_clean_exit "(the installed copy)"
echo "PASS"
