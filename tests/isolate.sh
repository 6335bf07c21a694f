#!/bin/bash
# Runs a test command with its own HOME, settings and runtime directories,
# so nothing touches the user's store; removes them afterwards.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowick-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 0700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
# No session bus but one a test starts itself. Left unset, the D-Bus library
# starts a bus for the X display through dbus-launch wherever that is
# installed, and on it the keyring would start on demand.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/runtime/no-bus"
"$@"
