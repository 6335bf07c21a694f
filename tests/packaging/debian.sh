#!/bin/bash
# Installs the self-contained package with apt into a minimal Debian system
# made by debootstrap and runs it there under that system's own Xvfb.
#   debian.sh prepare DEB SUITE...  with network: makes each SUITE's base
#                                   system once and downloads what the
#                                   package and the test need into it
#   debian.sh test DEB SUITE [PROBE] without network: installs DEB into a
#                                   throw-away layer over the base and runs
#                                   tests/packaging/insystem.sh there
# The bases live in $TALLOWICK_SYSTEMS (default /var/cache/tallowick-calculator/
# systems), outside any clone, so that they outlast test runs. Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../dist/systemlibs.sh"
source "$here/debcheck.sh"
systems=${TALLOWICK_SYSTEMS:-/var/cache/tallowick-calculator/systems}
mode=$1 deb=$(realpath "$2"); shift 2

# Mounts made from here on vanish with this private namespace, whichever way
# the script ends; so do the processes started inside the systems.
if [ -z "${TALLOWICK_NAMESPACED:-}" ]; then
    TALLOWICK_NAMESPACED=1 exec unshare --mount --pid --fork --kill-child \
        --propagation private "$0" "$mode" "$deb" "$@"
fi

# What the test installs besides the package: a display, xdotool, xclip to
# read what the program copies, and on Debian 12 the system's own Qt, which
# the package must leave alone.
test_packages() {
    echo xvfb x11-utils xdotool xclip
    [ "$1" != bookworm ] || echo libqt5widgets5
}

mirror() {
    awk '/^URIs:/ {print $2; exit} /^deb / {print $2; exit}' \
        /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list 2>/dev/null
}

enter() {
    local root=$1
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
}

in_system() { chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "${@:2}"; }

prepare() {
    local suite=$1 base=$systems/$1
    if [ ! -e "$base/.debootstrapped" ]; then
        rm -rf --one-file-system "$base"
        mkdir -p "$systems"
        debootstrap --variant=minbase "$suite" "$base" "$(mirror)" >"$systems/$suite.log" 2>&1 \
            || { tail -n 20 "$systems/$suite.log" >&2; echo "debootstrap $suite failed" >&2; return 1; }
        touch "$base/.debootstrapped"
    fi
    enter "$base"
    cp /etc/resolv.conf "$base/etc/resolv.conf"
    local get=(apt-get install -y -qq --download-only --no-install-recommends
               $(declared_packages "$deb") $(test_packages "$suite"))
    in_system "$base" "${get[@]}" >/dev/null 2>&1 \
        || { in_system "$base" apt-get update -qq && in_system "$base" "${get[@]}" >/dev/null; }
}

run_test() {
    local suite=$1 probe=${2:-} base=$systems/$1
    [ -e "$base/.debootstrapped" ] \
        || { echo "FAIL: no $suite system in $systems; run '$0 prepare DEB $suite' (scripts/test.sh does)" >&2; exit 1; }
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-$suite.XXXXXX")
    # Nothing is removed while anything is still mounted below it.
    trap 'umount -R "$scratch/root" && rm -rf --one-file-system "$scratch"' EXIT
    trap 'exit 143' TERM INT HUP
    root=$scratch/root
    mkdir -p "$scratch/upper" "$scratch/work" "$root"
    mount -t overlay overlay -o "lowerdir=$base,upperdir=$scratch/upper,workdir=$scratch/work" "$root"
    enter "$root"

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
