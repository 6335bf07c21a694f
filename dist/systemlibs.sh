# Which package a library file comes from and whether the self-contained
# package may take it from the system (system-packages.txt). Source it.

SYSTEM_PACKAGES=${SYSTEM_PACKAGES:-$(dirname "${BASH_SOURCE[0]}")/system-packages.txt}

# With a merged /usr the loader names /lib/... where dpkg knows /usr/lib/...,
# or the other way round.
_spellings() { printf '%s\n' "$1" "$(realpath "$1")" "/usr${1#/usr}" "${1#/usr}"; }

# For each library file on stdin prints "FILE PACKAGE", with "-" for a file
# no package installed. One dpkg query for all: each one reads every list.
owners() {
    local files file spelling line pkg
    mapfile -t files
    [ ${#files[@]} -gt 0 ] || return 0
    local -A owner
    while IFS= read -r line; do
        pkg=${line%%: /*}
        pkg=${pkg%%,*}
        owner[${line#*: }]=${pkg%%:*}
    done < <(for file in "${files[@]}"; do _spellings "$file"; done | sort -u |
             xargs dpkg-query -S 2>/dev/null | grep -v '^diversion' | grep ': /')
    for file in "${files[@]}"; do
        pkg=-
        for spelling in $(_spellings "$file"); do
            [ -n "${owner[$spelling]:-}" ] && { pkg=${owner[$spelling]}; break; }
        done
        echo "$file $pkg"
    done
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
# the folder $1 nor in a system package.
check_libraries() {
    local bundle=$1 file owner bad=0
    while read -r file owner; do
        case $(realpath "$file") in "$bundle"/*) continue ;; esac
        if ! system_package "$owner"; then
            echo "outside the package and the system set: $file ($owner)" >&2
            bad=1
        fi
    done < <(owners)
    return $bad
}
