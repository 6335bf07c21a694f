#!/bin/bash
# Installs the Debian 12 packages that are missing for the given purpose:
#   deps.sh build   - compile and run the program
#   deps.sh test    - also run the test suite under Xvfb
#   deps.sh bench   - also build and run the benchmarks under Xvfb
set -euo pipefail

build=(cmake ninja-build g++ qtbase5-dev qtbase5-dev-tools libqt5webkit5-dev
       qttools5-dev-tools libx11-dev qtkeychain-qt5-dev)
desktop=(xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick
         fonts-dejavu-core iproute2 util-linux)
test=(trayer openbox wmctrl xclip desktop-file-utils appstream dpkg-dev file gnome-keyring
      dbus-daemon faketime)
bench=(libx11-dev libxdamage-dev)

wanted=("${build[@]}")
case "${1:-build}" in
    build) ;;
    screenshot) wanted+=("${desktop[@]}") ;;
    test) wanted+=("${desktop[@]}" "${test[@]}") ;;
    bench) wanted+=("${desktop[@]}" "${bench[@]}") ;;
    *) echo "usage: $0 build|screenshot|test|bench" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
