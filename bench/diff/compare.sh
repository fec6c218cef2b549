#!/usr/bin/env bash
# vorndiff against `LC_ALL=C sort` over the two listing files, side by side in
# one run, alternating: two collections of 100,000 entries (half the checksums
# shared), and one collection against a database of 100,000 records. Best and
# median of 5 runs each (RUNS=n sets the number).
# Usage: bench/diff/compare.sh BUILD_DIR   (configured with -DVORN_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
build=$(cd "${1:?build folder}" && pwd)
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/diff/bench_diff_make_collections" 100000 >/dev/null ||
  bench_fail "the collections could not be made"

# vorndiff ends with status 1 after a successful run, and after a failed one:
# a run counts when it has written its output file. Every command first
# removes the file it writes, so each pays the same for that.
diff_into() {  # diff_into OUTPUT ARGUMENT...
  local output=$1
  shift
  rm -f "$output"
  bench_expect 1 "$build/diff/vorndiff" "$@" "$output" && [ -s "$output" ]
}
run_sort() { rm -f sorted.txt && LC_ALL=C sort ONE.TXT TWO.TXT -o sorted.txt; }
run_two() { diff_into DIFF.TXT ONE.DAT TWO.DAT; }
run_db() { diff_into MISSING.TXT -dbfile=ALL.DB ONE.DAT; }

bench_compare "$runs" "vorndiff two collections" run_two "LC_ALL=C sort of both" run_sort
bench_compare "$runs" "vorndiff against database" run_db "LC_ALL=C sort of both" run_sort
