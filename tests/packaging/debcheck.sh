# Looks into a built package, for the package tests. Source it; the
# expect_ functions need fail (tests/e2e/lib.sh) and APP_ID.

# The package names in the Depends field of package $1, one a line.
declared_packages() { dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | awk 'NF {print $1}' | sort -u; }

# Fails unless package $1 holds the paths that follow and the desktop entry,
# metainfo and icons that every package of the program installs.
expect_contents() {
    local deb=$1 listing path
    shift
    listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
    for path in "$@" "usr/share/applications/$APP_ID.desktop" \
                "usr/share/metainfo/$APP_ID.metainfo.xml" \
                "usr/share/icons/hicolor/32x32/apps/$APP_ID.png" \
                "usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"; do
        grep -qx "\./$path" <<<"$listing" || fail "package lacks /$path"
    done
}
