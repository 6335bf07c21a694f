# The minimal Debian systems of the packaging tests, made with debootstrap
# when first needed, and throw-away copies of them. Source it; needs root.

# They live outside any clone, so that they outlast test runs.
systems=${TALLOWICK_SYSTEMS:-/var/cache/tallowick-calculator/systems}

# Runs the calling script again with the arguments given, in private mount
# and PID namespaces: mounts made from then on vanish with it, whichever way
# it ends, and so do the processes started inside the systems.
private_namespaces() {
    [ -z "${TALLOWICK_NAMESPACED:-}" ] || return 0
    [ "$(id -u)" -eq 0 ] \
        || { echo "$(basename "$0") needs root, to mount the minimal Debian systems: run scripts/test.sh as root" >&2; exit 1; }
    TALLOWICK_NAMESPACED=1 exec unshare --mount --pid --fork --kill-child \
        --propagation private "$0" "$@"
}

mirror() {
    awk '/^URIs:/ {print $2; exit} /^deb / {print $2; exit}' \
        /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list 2>/dev/null
}

# Makes the system of suite $1 unless it is there; one run at a time does.
make_system() {
    local suite=$1 base=$systems/$1
    mkdir -p "$systems"
    (
        flock 9
        [ ! -e "$base/.debootstrapped" ] || exit 0
        rm -rf --one-file-system "$base"
        debootstrap --variant=minbase "$suite" "$base" "$(mirror)" >"$systems/$suite.log" 2>&1 \
            || { tail -n 20 "$systems/$suite.log" >&2; echo "debootstrap $suite failed" >&2; exit 1; }
        touch "$base/.debootstrapped"
    ) 9>"$systems/$suite.lock"
}

enter() {
    local root=$1
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
}

in_system() { chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "${@:2}"; }

# Mounts a copy of system $1 at $2/root that keeps its changes in $2 and
# leaves the system itself as it was.
copy_system() {
    local base=$systems/$1 dir=$2
    [ -e "$base/.debootstrapped" ] \
        || { echo "FAIL: no $1 system in $systems; run 'tests/packaging/debian.sh prepare DEB $1' (scripts/test.sh does)" >&2; exit 1; }
    mkdir -p "$dir/upper" "$dir/work" "$dir/root"
    mount -t overlay overlay -o "lowerdir=$base,upperdir=$dir/upper,workdir=$dir/work" "$dir/root"
    enter "$dir/root"
}

# Removes the folder $1 of a copy, once nothing is mounted below it.
remove_copy() {
    ! mountpoint -q "$1/root" || umount -R "$1/root" && rm -rf --one-file-system "$1"
}
