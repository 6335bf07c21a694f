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

# The installed packages of the system set and, recursively, every installed
# package they depend on (the OpenGL driver and what it needs, for one): what
# the package's declared dependencies bring onto a system.
system_closure() {
    local seeds
    seeds=$(grep -v '^#' "$SYSTEM_PACKAGES" | grep . | paste -sd'|')
    dpkg-query -W -f '${db:Status-Abbrev}\t${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n' |
        awk -F'\t' -v seeds="$seeds" '
            function names(list, out,   n, i, parts) {
                n = split(list, parts, /[,|]/)
                for (i = 1; i <= n; i++) { sub(/^ */, "", parts[i]); sub(/[ :(].*/, "", parts[i]); out[i] = parts[i] }
                return n
            }
            $1 == "ii " {
                provider[$2] = $2
                n = names($3, p); for (i = 1; i <= n; i++) if (p[i] != "") provider[p[i]] = $2
                deps[$2] = $4
                if ($2 ~ "(" seeds ")") { queue[++tail] = $2; seen[$2] = 1 }
            }
            END {
                for (head = 1; head <= tail; head++) {
                    n = names(deps[queue[head]], d)
                    for (i = 1; i <= n; i++) {
                        pkg = provider[d[i]]
                        if (pkg != "" && !seen[pkg]) { seen[pkg] = 1; queue[++tail] = pkg }
                    }
                }
                for (pkg in seen) print pkg
            }'
}

# Fails with a line for each library file on stdin that lies neither under
# the folder $1 nor in the system set's closure on this system.
check_libraries() {
    local bundle=$1 file owner bad=0 closure
    closure=$(system_closure)
    while read -r file owner; do
        case $(realpath "$file") in "$bundle"/*) continue ;; esac
        if ! grep -qxF "$owner" <<<"$closure"; then
            echo "outside the package and the system set: $file ($owner)" >&2
            bad=1
        fi
    done < <(owners)
    return $bad
}

# Fails unless every library that the objects under the folder $1 link
# resolves, inside it or in the system set's closure, as ldd sees it here.
check_linked() {
    local bundle=$1 objects resolved
    mapfile -t objects < <(find "$bundle" -type f \( -name '*.so*' -o -path '*/bin/tallowick-calculator' \))
    resolved=$(ldd "${objects[@]}")
    if grep 'not found' <<<"$resolved" >&2; then
        echo "ldd does not find the libraries above" >&2
        return 1
    fi
    awk '$2 == "=>" && $3 ~ /^\// {print $3}' <<<"$resolved" | sort -u | check_libraries "$bundle"
}

# Fails unless the running process $2 has loaded libraries only from inside
# the folder $1 or the system set's closure, and its Qt has searched for
# plugins only inside $1 (its QT_DEBUG_PLUGINS output is in the file $3).
check_loaded() {
    local bundle=$1 pid=$2 log=$3 outside
    awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u | check_libraries "$bundle" || return 1
    outside=$(grep -o 'checking directory path "[^"]*"' "$log" | grep -v "\"$bundle/" || true)
    [ -z "$outside" ] || { echo "Qt searched for plugins outside the package: $outside" >&2; return 1; }
}
