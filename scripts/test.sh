#!/bin/bash
# Installs what is missing, builds, and runs every test through CTest inside a
# network namespace where only loopback exists, so nothing leaves the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh" test
"$root/scripts/build.sh"
# The packaging tests install the self-contained package into minimal Debian
# 12 and 13 systems: those are made, and what apt will install there is
# downloaded, now, before the network goes.
"$root/scripts/build.sh" --target portable-deb >/dev/null
deb=$(ls -t "$build"/tallowick-calculator-portable_*.deb | head -n 1)
"$root/tests/packaging/debian.sh" prepare "$deb" bookworm trixie
cd "$build"
exec "$root/scripts/offline.sh" ctest --output-on-failure -j2 "$@"
