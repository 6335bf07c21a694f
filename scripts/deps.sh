#!/bin/bash
# Installs the Debian 12 packages that are missing for the given purpose:
#   deps.sh build        - compile and run the program
#   deps.sh screenshot   - also take its picture under Xvfb
#   deps.sh package      - also build the Debian packages
#   deps.sh test         - also run the test suite under Xvfb
#   deps.sh bench        - also build and run the benchmarks under Xvfb
#   deps.sh --list WHAT  - prints the packages WHAT needs, one a line
set -euo pipefail

build=(cmake ninja-build g++ qtbase5-dev qtbase5-dev-tools libqt5printsupport5 libqt5webkit5-dev
       qtdeclarative5-dev qttools5-dev-tools libx11-dev qtkeychain-qt5-dev libcurl4-openssl-dev)
desktop=(xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick
         fonts-dejavu-core iproute2 util-linux)
package=(dpkg-dev patchelf)
test=(trayer openbox wmctrl xclip desktop-file-utils appstream file gnome-keyring
      dbus-daemon dbus-bin python3-dbusmock python3-gi debootstrap faketime curl
      lintian man-db poppler-utils libxdamage-dev python3-aiosmtpd)
bench=(libx11-dev libxdamage-dev trayer faketime curl)

list=false
[ "${1:-}" != --list ] || { list=true; shift; }
wanted=("${build[@]}")
case "${1:-build}" in
    build) ;;
    screenshot) wanted+=("${desktop[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    test) wanted+=("${desktop[@]}" "${package[@]}" "${test[@]}") ;;
    bench) wanted+=("${desktop[@]}" "${bench[@]}") ;;
    *) echo "usage: $0 [--list] build|screenshot|package|test|bench" >&2; exit 2 ;;
esac
if $list; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

stop() { echo "$*" >&2; exit 1; }

# dpkg-query fails when it knows one of them not at all, yet lists the others.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
    grep -qxF "$pkg install ok installed" <<<"$installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command -v apt-get >/dev/null \
    || stop "These Debian packages are missing: ${missing[*]}. This system has no apt-get to install them with; see README.md for the systems Tallowick Calculator runs on."
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null \
        || stop "These Debian packages are missing: ${missing[*]}. Installing them needs root: run $0 as root, or install sudo."
    sudo=(sudo)
    sudo true || stop "These Debian packages are missing: ${missing[*]}. Installing them needs root, and sudo did not grant it (see above)."
fi
# Without --error-on=any a list that could not be fetched is only a warning,
# and an empty archive would then look like one without QtWebKit.
"${sudo[@]}" apt-get update -qq --error-on=any \
    || stop "apt-get update could not fetch the package lists (see above), so the missing packages were not installed: ${missing[*]}"
# Newer archives (Debian 13, Ubuntu 25.04 and later) no longer carry QtWebKit.
policy=$(apt-cache policy libqt5webkit5-dev) || stop "apt-cache could not read the package lists (see above)."
if [[ $policy != *"Candidate: "[0-9]* ]]; then
    echo "This system's archive has no QtWebKit, which Tallowick Calculator needs: install the self-contained package tallowick-calculator-portable instead (scripts/package.sh builds it on Debian 12; see README.md)." >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || stop "apt-get could not install the missing packages (see above): ${missing[*]}"
