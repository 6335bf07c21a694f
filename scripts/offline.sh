#!/bin/bash
# offline.sh COMMAND [ARGS...]: runs COMMAND in a network namespace where only
# loopback exists, so nothing it does can leave the machine.
set -euo pipefail
isolate=(unshare -n)
[ "$(id -u)" -eq 0 ] || isolate=(unshare -rn)
exec "${isolate[@]}" sh -c 'ip link set lo up && exec "$@"' offline "$@"
