#!/bin/bash
# Sets the project up as a newcomer would: as root, on a minimal Debian
# system with nothing installed beyond it, scripts/deps.sh from the clone.
#   newcomer.sh run OUT SUITE...  with network: runs it in a fresh copy of
#                                 each SUITE's system (made first if need
#                                 be), then once more without network, and
#                                 leaves in OUT what it wrote, how it ended
#                                 and the copy's package database
#   newcomer.sh check OUT SUITE   without network: checks what that left
# On Debian 12 it must install everything the build and the tests need; on
# Debian 13, whose archive has no QtWebKit, stop with the one line that
# points to the self-contained package. What apt downloads is kept in
# $TALLOWICK_APT_ARCHIVES (default /var/cache/tallowick-calculator/
# apt-archives), so only the first run downloads it all. Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)
source "$here/systems.sh"
mode=$1 out=$(realpath -m "$2"); shift 2

# What deps.sh is asked to set up there.
purpose() { if [ "$1" = bookworm ]; then echo test; else echo build; fi; }

# Runs "deps.sh $3" through the command that follows, in the copy at $1, as
# root with a login's environment and no terminal; what it writes goes to
# $2.log, its exit status to $2.status.
deps_in() {
    local root=$1 record=$2 purpose=$3 status=0
    shift 3
    "$@" chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        sh -c 'cd /root/tallowick-calculator && exec scripts/deps.sh "$1"' deps "$purpose" \
        </dev/null >"$record.log" 2>&1 || status=$?
    echo "$status" >"$record.status"
}

run() {
    local suite=$1 root archives
    archives=${TALLOWICK_APT_ARCHIVES:-/var/cache/tallowick-calculator/apt-archives}/$suite
    # What a run that was killed left behind, its mounts gone with it.
    rm -rf --one-file-system "$out/$suite".*
    mkdir -p "$out" "$archives/partial"
    make_system "$suite"
    scratch=$out/$suite.copy
    trap 'remove_copy "$scratch"' EXIT
    root=$scratch/root
    copy_system "$suite" "$scratch"
    mkdir "$root/root/tallowick-calculator"
    mount --bind -o ro "$project" "$root/root/tallowick-calculator"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    cp /etc/resolv.conf "$root/etc/resolv.conf"

    # Runs side by side with the same cache would fight over apt's lock.
    deps_in "$root" "$out/$suite" "$(purpose "$suite")" flock "$archives.lock"
    # Once set up, it must find nothing missing, and so need no network.
    [ "$(<"$out/$suite.status")" != 0 ] \
        || deps_in "$root" "$out/$suite.again" "$(purpose "$suite")" unshare -n
    in_system "$root" apt-get autoclean -qq >/dev/null
    mkdir "$out/$suite.dpkg"
    cp "$root/var/lib/dpkg/status" "$out/$suite.dpkg/"
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Whether the run recorded as $1 ended with status $2.
ended_with() { [ "$(<"$1.status")" = "$2" ]; }
ending() { echo "it ended with $(<"$1.status") and wrote:"; tail -n 40 "$1.log"; }

# On Debian 12: everything that deps.sh names for the purpose $2 is installed,
# and a second run finds nothing missing.
expect_installed() {
    local record=$1 purpose=$2 list wanted installed pkg missing=()
    ended_with "$record" 0 || fail "$what did not set up: $(ending "$record")"
    list=$("$project/scripts/deps.sh" --list "$purpose")
    mapfile -t wanted <<<"$list"
    installed=$(dpkg-query --admindir="$record.dpkg" -W -f='${Package} ${db:Status-Status}\n' \
                    "${wanted[@]}" 2>/dev/null || true)
    for pkg in "${wanted[@]}"; do
        grep -qxF "$pkg installed" <<<"$installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] || fail "after $what these are not installed: ${missing[*]}"
    ended_with "$record.again" 0 && [ ! -s "$record.again.log" ] \
        || fail "run a second time, without network, $what should find nothing missing; $(ending "$record.again")"
}

# On an archive without QtWebKit: exit status 1 and the one line that points
# to the self-contained package.
expect_pointer() {
    local record=$1
    ended_with "$record" 1 && [ "$(wc -l <"$record.log")" = 1 ] \
        && grep -q tallowick-calculator-portable "$record.log" \
        || fail "$what should stop with the one line that points to the self-contained package; $(ending "$record")"
}

check() {
    local suite=$1 purpose
    purpose=$(purpose "$suite")
    what="'scripts/deps.sh $purpose' on a new $suite system"
    [ -f "$out/$suite.status" ] \
        || fail "no record of $what in $out: scripts/test.sh makes one before it goes offline"
    if [ "$suite" = bookworm ]; then
        expect_installed "$out/$suite" "$purpose"
    else
        expect_pointer "$out/$suite"
    fi
    echo PASS
}

case $mode in
    run)
        private_namespaces "$mode" "$out" "$@"
        pids=()
        for suite; do (run "$suite") & pids+=($!); done
        for pid in "${pids[@]}"; do wait "$pid"; done ;;
    check) check "$@" ;;
    *) echo "usage: $0 run OUT SUITE... | check OUT SUITE" >&2; exit 2 ;;
esac
