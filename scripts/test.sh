#!/bin/bash
# Installs what is missing, builds, and runs every test through CTest inside a
# network namespace where only loopback exists, so nothing leaves the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh" test
# The packaging tests use minimal Debian 12 and 13 systems. While the build
# runs, those are made if need be, and deps.sh sets up in fresh copies of them
# as on a machine that has never seen the project, for the tests to check.
"$root/tests/packaging/newcomer.sh" run "$build/newcomer" bookworm trixie &
newcomer=$!
# If the build fails: unshare ignores TERM, and KILL ends the namespaces with
# everything inside (the next run removes what is left on disk).
trap 'kill -KILL "$newcomer" 2>/dev/null || true' EXIT
"$root/scripts/build.sh"
"$root/scripts/build.sh" --target portable-deb >/dev/null
wait "$newcomer"
# The tests install the self-contained package there: what apt will install
# is downloaded now, before the network goes.
debs=$(ls -t "$build"/tallowick-calculator-portable_*.deb)
deb=${debs%%$'\n'*}
"$root/tests/packaging/debian.sh" prepare "$deb" bookworm trixie
cd "$build"
exec "$root/scripts/offline.sh" ctest --output-on-failure -j2 "$@"
