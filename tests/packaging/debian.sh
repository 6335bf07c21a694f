#!/bin/bash
# Installs the self-contained package with apt into a minimal Debian system
# made by debootstrap and runs it there under that system's own Xvfb.
#   debian.sh prepare DEB SUITE...  with network: makes each SUITE's base
#                                   system once and downloads what the
#                                   package and the test need into it
#   debian.sh test DEB SUITE [PROBE] without network: installs DEB into a
#                                   throw-away layer over the base and runs
#                                   tests/packaging/insystem.sh there
# The bases live in $TALLOWICK_SYSTEMS (see systems.sh). Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../dist/systemlibs.sh"
source "$here/debcheck.sh"
source "$here/systems.sh"
mode=$1 deb=$(realpath "$2"); shift 2
private_namespaces "$mode" "$deb" "$@"

# What the test installs besides the package: a display, xdotool, xclip to
# read what the program copies, man to read its manual page, and on Debian 12
# the system's own Qt, which the package must leave alone.
test_packages() {
    echo xvfb x11-utils xdotool xclip man-db
    [ "$1" != bookworm ] || echo libqt5widgets5
}

prepare() {
    local suite=$1 base=$systems/$1
    make_system "$suite"
    enter "$base"
    cp /etc/resolv.conf "$base/etc/resolv.conf"
    local get=(apt-get install -y -qq --download-only --no-install-recommends
               $(declared_packages "$deb") $(test_packages "$suite"))
    in_system "$base" "${get[@]}" >/dev/null 2>&1 \
        || { in_system "$base" apt-get update -qq && in_system "$base" "${get[@]}" >/dev/null; } \
        || { echo "apt could not download what the $suite test installs (see above)" >&2; return 1; }
}

run_test() {
    local suite=$1 probe=${2:-}
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-$suite.XXXXXX")
    trap 'remove_copy "$scratch"' EXIT
    trap 'exit 143' TERM INT HUP
    root=$scratch/root
    copy_system "$suite" "$scratch"

    local t=$root/tmp/tallowick
    mkdir -p "$t/lib"
    cp "$deb" "$here/insystem.sh" "$here/../e2e/lib.sh" \
       "$here/../../dist/systemlibs.sh" "$here/../../dist/system-packages.txt" "$t/"
    if [ -n "$probe" ]; then
        # The probe measures the same window set with the bundled Qt; what it
        # needs beyond that (QtTest) comes along in a folder of its own.
        cp "$probe" "$t/e2e_probe"
        local bundled
        bundled=$(dpkg-deb -c "$deb" | awk '{n = split($NF, p, "/"); print p[n]}')
        ldd "$probe" | awk '/=> \// {print $3}' | owners | while read -r lib owner; do
            grep -qxF "$(basename "$lib")" <<<"$bundled" || system_package "$owner" \
                || cp -L "$lib" "$t/lib/"
        done
    fi
    in_system "$root" SUITE="$suite" TEST_PACKAGES="$(test_packages "$suite")" \
        /tmp/tallowick/insystem.sh "/tmp/tallowick/$(basename "$deb")"
}

case $mode in
    prepare)
        pids=()
        for suite; do prepare "$suite" & pids+=($!); done
        for pid in "${pids[@]}"; do wait "$pid"; done ;;
    test) run_test "$@" ;;
    *) echo "usage: $0 prepare|test DEB SUITE..." >&2; exit 2 ;;
esac
