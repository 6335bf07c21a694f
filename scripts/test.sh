#!/bin/bash
# Installs what is missing, builds, and runs every test through CTest inside a
# network namespace where only loopback exists, so nothing leaves the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh" test
"$root/scripts/build.sh"
cd "$build"
exec "$root/scripts/offline.sh" ctest --output-on-failure -j2 "$@"
