#!/bin/bash
# Builds the self-contained package from a finished build tree, for systems
# whose archive lacks QtWebKit: the program with the Qt and QtWebKit it was
# built against, their plugins, and every library of theirs that is not in
# the system set (system-packages.txt), in a private folder that the program
# finds through RUNPATH and qt.conf.
#   portable.sh BUILD_DIR QT_PLUGIN_DIR CONTROL OUT_DIR
# CONTROL is the package's control file without Architecture, Installed-Size
# and Depends, which are filled in here.
set -euo pipefail
dist=$(cd "$(dirname "$0")" && pwd)
source "$dist/systemlibs.sh"
build=$1 qtplugins=$2 control=$3 out=$4
stage=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-portable.XXXXXX")
trap 'rm -rf "$stage"' EXIT
root=$stage/root
private=$root/usr/lib/tallowick-calculator

cmake --install "$build" --prefix "$root/usr" --strip >/dev/null
mkdir -p "$private/bin" "$private/lib" "$private/plugins"
mv "$root/usr/bin/tallowick-calculator" "$private/bin/"
install -m 0755 "$dist/portable-launcher.sh" "$root/usr/bin/tallowick-calculator"
printf '[Paths]\nPrefix=..\nLibraries=lib\nPlugins=plugins\n' >"$private/bin/qt.conf"

# The display plugin and what goes with it: OpenGL, image formats, icon
# engines, input methods (compose keys, IBus) and the desktop portal's theme.
# The GTK theme stays out: it would bring GTK itself.
for plugin in platforms/libqxcb.so platformthemes/libqxdgdesktopportal.so \
              xcbglintegrations imageformats iconengines platforminputcontexts; do
    [ -e "$qtplugins/$plugin" ] || continue
    mkdir -p "$private/plugins/$(dirname "$plugin")"
    cp -r "$qtplugins/$plugin" "$private/plugins/$plugin"
done
mapfile -t plugins < <(find "$private/plugins" -name '*.so' | sort)

# Every library these load, as this system resolves them, unless the system
# set provides it.
ldd "$private/bin/tallowick-calculator" "${plugins[@]}" >"$stage/ldd"
if grep 'not found' "$stage/ldd" >&2; then
    echo "portable.sh: the libraries above are missing on the build system" >&2
    exit 1
fi
: >"$stage/bundled"
while read -r lib owner; do
    system_package "$owner" && continue
    cp -L "$lib" "$private/lib/"
    echo "$owner" >>"$stage/bundled"
done < <(awk '$2 == "=>" && $3 ~ /^\// {print $3}' "$stage/ldd" | sort -u | owners)

# RUNPATH applies to an object's own needs only, so every object carries one.
patchelf --set-rpath '$ORIGIN/../lib' "$private/bin/tallowick-calculator"
for lib in "$private"/lib/*; do patchelf --set-rpath '$ORIGIN' "$lib"; done
for plugin in "${plugins[@]}"; do patchelf --set-rpath '$ORIGIN/../../lib' "$plugin"; done

# Debian names a package's documentation folder after the package.
doc=$root/usr/share/doc/tallowick-calculator-portable
mv "$root/usr/share/doc/tallowick-calculator" "$doc"
printf '\nThis package also carries the libraries that the program and Qt load,\n%s\n' \
    "outside the few every desktop has; their copyright files are in bundled/." >>"$doc/copyright"
notices=$doc/bundled
mkdir -p "$notices"
for pkg in $(sort -u "$stage/bundled"); do
    [ -f "/usr/share/doc/$pkg/copyright" ] && cp "/usr/share/doc/$pkg/copyright" "$notices/$pkg"
done

# What Debian's checker rightly says of a bundle, each with its reason.
install -D -m 0644 "$dist/portable.lintian-overrides" \
    "$root/usr/share/lintian/overrides/tallowick-calculator-portable"

# Depends from what the bundle's objects link in the system; dpkg-shlibdeps
# wants a source package around it.
mkdir "$stage/debian" "$root/DEBIAN"
printf 'Source: tallowick-calculator\n\nPackage: tallowick-calculator-portable\nArchitecture: any\n' \
    >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O -S"$root" -l"$private/lib" \
              "$private/bin/tallowick-calculator" "${plugins[@]}" "$private"/lib/* 2>"$stage/shlibdeps.log" \
              | sed -n 's/^shlibs:Depends=//p') \
    || { cat "$stage/shlibdeps.log" >&2; exit 1; }
for pkg in $(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}'); do
    system_package "$pkg" || { echo "portable.sh: would depend on $pkg, outside the system set" >&2; exit 1; }
done

{
    cat "$control"
    echo "Architecture: $(dpkg --print-architecture)"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
    echo "Depends: $depends"
} >"$root/DEBIAN/control"
# For dpkg --verify.
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
name=$(awk '/^Package:/ {p=$2} /^Version:/ {v=$2} END {print p "_" v}' "$root/DEBIAN/control")
mkdir -p "$out"
# Debian's format wants gzip or xz members; xz would save a fifth of the size
# for ten times the build time.
dpkg-deb --root-owner-group -Zgzip -z6 --build "$root" "$out/${name}_$(dpkg --print-architecture).deb" >/dev/null
echo "$out/${name}_$(dpkg --print-architecture).deb"
