#!/usr/bin/env bash
# vorndiff against `LC_ALL=C sort` over the two listing files, side by side in
# one run, alternating: for each size N (default 1000000 and 3000000), two
# collections of N two-line entries (half the checksums shared), and one
# collection against a database of N records. Best and median of 5 runs each
# (RUNS=n sets the number). Then the bytes each run reads against the size of
# its inputs (bench/bytes_read.sh: what the read calls bring and what the
# program views whole; vorndiff views each listing once).
# Usage: bench/diff/compare.sh BUILD_DIR [N...]   (configured with -DVORN_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
# shellcheck source=bench/bytes_read.sh
. "$here/../bytes_read.sh"
build=$(cd "${1:?build folder}" && pwd)
shift
sizes=("$@")
((${#sizes[@]})) || sizes=(1000000 3000000)
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A run counts when it ends with status 0 and has written its output file.
# Every command first removes the file it writes, so each pays the same for
# that.
diff_into() {  # diff_into OUTPUT ARGUMENT...
  local output=$1
  shift
  rm -f "$output"
  "$build/diff/vorndiff" "$@" "$output" && [ -s "$output" ]
}
run_sort() { rm -f sorted.txt && LC_ALL=C sort ONE.TXT TWO.TXT -o sorted.txt; }
run_two() { diff_into DIFF.TXT ONE.DAT TWO.DAT; }
run_db() { diff_into MISSING.TXT -dbfile=ALL.DB ONE.DAT; }

size_of() { stat -c %s "$@" | awk '{ s += $1 } END { printf "%.0f", s }'; }

for n in "${sizes[@]}"; do
  rm -f ./*.TXT ./*.DAT ALL.DB
  "$build/bench/diff/bench_diff_make_collections" "$n" >/dev/null ||
    bench_fail "the collections could not be made"
  echo "== $n entries per collection"
  bench_compare "$runs" "vorndiff two collections" run_two "LC_ALL=C sort of both" run_sort
  bench_compare "$runs" "vorndiff against database" run_db "LC_ALL=C sort of both" run_sort

  rm -f DIFF.TXT MISSING.TXT sorted.txt
  bench_bytes_read "vorndiff two collections" "$(size_of ONE.DAT TWO.DAT ONE.TXT TWO.TXT)" \
    "$build/diff/vorndiff" ONE.DAT TWO.DAT DIFF.TXT
  bench_bytes_read "vorndiff against database" "$(size_of ALL.DB ONE.DAT)" \
    "$build/diff/vorndiff" -dbfile=ALL.DB ONE.DAT MISSING.TXT
  bench_bytes_read "LC_ALL=C sort of both" "$(size_of ONE.TXT TWO.TXT)" \
    env LC_ALL=C sort ONE.TXT TWO.TXT -o sorted.txt
done
