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
# downloaded, now, before the network goes. In fresh copies of them deps.sh
# then sets up as on a machine that has never seen the project, for the tests
# to check.
"$root/scripts/build.sh" --target portable-deb >/dev/null
debs=$(ls -t "$build"/tallowick-calculator-portable_*.deb)
deb=${debs%%$'\n'*}
"$root/tests/packaging/debian.sh" prepare "$deb" bookworm trixie
"$root/tests/packaging/newcomer.sh" run "$build/newcomer" bookworm trixie
cd "$build"
exec "$root/scripts/offline.sh" ctest --output-on-failure -j2 "$@"
