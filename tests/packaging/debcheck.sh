# Looks into a built package, for the package tests. Source it; the
# expect_ functions need fail (tests/e2e/lib.sh) and APP_ID.

# The package names in the Depends field of package $1, one a line.
declared_packages() { dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | awk 'NF {print $1}' | sort -u; }

# Fails unless package $1 holds the paths that follow and the desktop entry,
# manual page, metainfo and icons that every package of the program installs.
expect_contents() {
    local deb=$1 listing path
    shift
    listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
    for path in "$@" "usr/share/applications/$APP_ID.desktop" \
                usr/share/man/man1/tallowick-calculator.1.gz \
                "usr/share/metainfo/$APP_ID.metainfo.xml" \
                "usr/share/icons/hicolor/32x32/apps/$APP_ID.png" \
                "usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"; do
        grep -qx "\./$path" <<<"$listing" || fail "package lacks /$path"
    done
}

# Fails naming each error and warning that Debian's checker finds in package
# $1. What the package overrides, each with its reason, is left out.
expect_lintian_clean() {
    local report found
    report=$(lintian --no-cfg --fail-on none "$1" 2>&1) \
        || fail "lintian could not check $(basename "$1"): $report"
    found=$(grep -E '^[EW]: ' <<<"$report" || true)
    [ -z "$found" ] || fail "lintian finds in $(basename "$1"):"$'\n'"$found"
}

# Fails unless the unpacked package at $1 has the manual page, rendering
# without a warning at 80 columns, and a changelog whose newest entry is
# version $2.
expect_manual_and_changelog() {
    local root=$1 version=$2 page warnings changes
    page=$root/usr/share/man/man1/tallowick-calculator.1.gz
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) \
        || fail "man could not render the manual page: $warnings"
    [ -z "$warnings" ] || fail "the manual page renders with warnings:"$'\n'"$warnings"
    changes=$(zcat "$root"/usr/share/doc/*/changelog.gz)
    [[ $changes == "tallowick-calculator ($version) "* ]] \
        || fail "the changelog's newest entry is not version $version: ${changes%%$'\n'*}"
}
