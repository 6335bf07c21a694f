#!/bin/bash
# Installs what is missing, builds the benchmarks and runs them, printing a
# table each, inside a network namespace where only loopback exists.
#   bench.sh [RUNS]         RUNS rounds of the start-up benchmark (default 20)
#   bench.sh soak [--weeks N] [RATE]
#                           N weeks in the tray instead (bench/soak.sh;
#                           about 11 minutes a week)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${1:-20}
"$root/scripts/deps.sh" bench
if [ "$runs" = soak ]; then
    "$root/scripts/build.sh" --target tallowick-calculator quote-provider-standin >&2
    exec "$root/scripts/offline.sh" "$root/tests/isolate.sh" "$root/bench/soak.sh" "$build" "${@:2}"
fi
"$root/scripts/build.sh" --target tallowick-calculator bench_bareview bench_pageview bench_startup bench_table \
    bench_quotes bench_board bench_record bench_chart quote-provider-standin >&2
exec "$root/scripts/offline.sh" "$root/bench/run.sh" "$build" "$runs"
