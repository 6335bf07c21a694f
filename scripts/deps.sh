#!/bin/bash
# Installs the Debian 12 packages that are missing for the given purpose:
#   deps.sh build   - compile and run the program
#   deps.sh package - also build the Debian packages
#   deps.sh test    - also run the test suite under Xvfb
#   deps.sh bench   - also build and run the benchmarks under Xvfb
set -euo pipefail

build=(cmake ninja-build g++ qtbase5-dev qtbase5-dev-tools libqt5webkit5-dev qtdeclarative5-dev
       qttools5-dev-tools libx11-dev qtkeychain-qt5-dev)
desktop=(xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick
         fonts-dejavu-core iproute2 util-linux)
package=(dpkg-dev patchelf)
test=(trayer openbox wmctrl xclip desktop-file-utils appstream file gnome-keyring
      dbus-daemon debootstrap faketime curl)
bench=(libx11-dev libxdamage-dev)

wanted=("${build[@]}")
case "${1:-build}" in
    build) ;;
    screenshot) wanted+=("${desktop[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    test) wanted+=("${desktop[@]}" "${package[@]}" "${test[@]}") ;;
    bench) wanted+=("${desktop[@]}" "${bench[@]}") ;;
    *) echo "usage: $0 build|screenshot|package|test|bench" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
# Newer archives (Debian 13, Ubuntu 25.04 and later) no longer carry QtWebKit.
if ! apt-cache policy libqt5webkit5-dev | grep -q 'Candidate: [0-9]'; then
    echo "This system's archive has no QtWebKit, which Tallowick Calculator needs: install the self-contained package tallowick-calculator-portable instead (scripts/package.sh builds it on Debian 12; see README.md)." >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
