#!/usr/bin/env bash
# vorndiff against `LC_ALL=C sort` over the two listing files, side by side in
# one run: two collections of 100,000 entries (half the checksums shared), and
# one collection against a database of 100,000 records. Best of 5 runs each.
# Usage: bench/diff/compare.sh BUILD_DIR   (configured with -DVORN_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/diff/bench_diff_make_collections" 100000

best() {  # best wall time in milliseconds of 5 runs of "$@"
  local best_ms=999999999
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    (( ms < best_ms )) && best_ms=$ms
  done
  echo "$best_ms"
}

sort_ms=$(best env LC_ALL=C sort ONE.TXT TWO.TXT -o sorted.txt)
two_ms=$(best "$build/diff/vorndiff" ONE.DAT TWO.DAT DIFF.TXT)
db_ms=$(best "$build/diff/vorndiff" -dbfile=ALL.DB ONE.DAT MISSING.TXT)
echo "LC_ALL=C sort of both listings: ${sort_ms} ms"
echo "vorndiff two collections:        ${two_ms} ms  ($(awk "BEGIN{printf \"%.2f\", $two_ms/$sort_ms}") x sort)"
echo "vorndiff against the database:   ${db_ms} ms  ($(awk "BEGIN{printf \"%.2f\", $db_ms/$sort_ms}") x sort)"
