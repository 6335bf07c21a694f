#!/bin/bash
# Installs what is missing, builds, and runs every test through CTest inside a
# network namespace where only loopback exists, so nothing leaves the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh" test
"$root/scripts/build.sh"

isolate=(unshare -n)
[ "$(id -u)" -eq 0 ] || isolate=(unshare -rn)
cd "$build"
exec "${isolate[@]}" sh -c 'ip link set lo up && exec ctest --output-on-failure -j2 "$@"' ctest "$@"
