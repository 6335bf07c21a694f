#!/bin/bash
# run.sh BUILD RUNS: runs the benchmarks of build tree BUILD and prints their
# tables; the start-up benchmark takes RUNS rounds. scripts/bench.sh runs this
# inside a network namespace with only loopback, as the tests run.
set -euo pipefail
build=$1
runs=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"
trap stop_all EXIT
isolate=$here/../tests/isolate.sh

# A private X server, so that nothing else paints while the programs start.
start_xvfb
QT_QPA_PLATFORM=xcb "$isolate" "$build/bench/bench_startup" "$runs" \
    "$build/bench/bench_bareview" "$build/bench/bench_pageview" "$build/tallowick-calculator"
echo
QT_QPA_PLATFORM=offscreen "$isolate" "$build/bench/bench_table"
echo
QT_QPA_PLATFORM=offscreen "$isolate" "$build/bench/bench_quotes"
echo
QT_QPA_PLATFORM=offscreen "$isolate" "$build/bench/bench_board"
echo
QT_QPA_PLATFORM=offscreen "$isolate" "$build/bench/bench_record"
echo
QT_QPA_PLATFORM=offscreen "$isolate" "$build/bench/bench_chart"
echo
"$isolate" "$here/boardidle.sh" "$build"
