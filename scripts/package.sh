#!/bin/bash
# Builds both Debian packages into build/ (or $BUILD_DIR) and prints their
# paths:
#   tallowick-calculator_VERSION_ARCH.deb           for Debian 12, whose archive
#                                                   has Qt 5.15 and QtWebKit
#   tallowick-calculator-portable_VERSION_ARCH.deb  self-contained, for systems
#                                                   without QtWebKit (Debian 13, ...)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh" package
"$root/scripts/build.sh"
(cd "$build" && cpack -G DEB >/dev/null)
cmake --build "$build" --target portable-deb >/dev/null
ls "$build"/tallowick-calculator*.deb
