# Which package a library file comes from and whether the self-contained
# package may take it from the system (system-packages.txt). Source it.

SYSTEM_PACKAGES=${SYSTEM_PACKAGES:-$(dirname "${BASH_SOURCE[0]}")/system-packages.txt}

# The package that installed FILE, or nothing. With a merged /usr the loader
# names /lib/... where dpkg knows /usr/lib/... or the other way round.
package_of() {
    local file=$1 candidate
    for candidate in "$file" "$(realpath "$file")" "/usr${file#/usr}" "${file#/usr}"; do
        dpkg-query -S "$candidate" 2>/dev/null | awk -F': ' 'NR == 1 {sub(/:.*/, "", $1); print $1}' \
            | grep . && return 0
    done
    return 0
}

system_package() {
    local pattern
    while read -r pattern; do
        [[ -z $pattern || $pattern == \#* ]] && continue
        [[ $1 =~ $pattern ]] && return 0
    done <"$SYSTEM_PACKAGES"
    return 1
}

# Fails with a line for each library file on stdin that lies neither under
# $1 nor in a system package.
check_libraries() {
    local bundle=$1 file owner bad=0
    while read -r file; do
        case $(realpath "$file") in "$bundle"/*) continue ;; esac
        owner=$(package_of "$file")
        if [ -z "$owner" ] || ! system_package "$owner"; then
            echo "outside the bundle and the system set: $file (${owner:-no package})" >&2
            bad=1
        fi
    done
    return $bad
}
