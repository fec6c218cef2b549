#!/usr/bin/env bash
# Times vornkeep side by side with its peer commands, on the same files in one
# run, alternating the two, and reports the best and the median of several
# runs of each:
#   conversion of a two-line listing of COUNT entries vs LC_ALL=C sort of it
#   join of two databases of COUNT records vs cat of both
#   show of one database vs cat of it
# and the bytes each vornkeep run reads, against the size of its inputs.
# Usage: bench/keep/compare_keep.sh BUILD_DIR [COUNT] [RUNS]
# (for example 1000000 and 3000000 entries; under `taskset -c 0,1` both sides
# run on two processors)
# (BUILD_DIR configured with -DVORN_BENCH=ON, targets vornkeep and make_keep_data built)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
# shellcheck source=bench/bytes_read.sh
. "$here/../bytes_read.sh"
build=$(cd "${1:?usage: compare_keep.sh BUILD_DIR [COUNT] [RUNS]}" && pwd)
count=${2:-100000}
runs=${3:-9}
vornkeep=$build/keep/vornkeep
make_data=$build/bench/keep/make_keep_data

work=$(mktemp -d "${TMPDIR:-/tmp}/keepbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$make_data" "$work" "$count" >/dev/null || bench_fail "the listing and databases could not be made"
cd "$work"

# Every command writes a fresh file: it removes the one of the previous run
# first, so each pays the same for that.
run_convert() { rm -f OUT.DB && "$vornkeep" LIST.TXT OUT.DB; }
run_sort() { rm -f SORTED.TXT && LC_ALL=C sort LIST.TXT >SORTED.TXT; }
run_join() { rm -f JOINED.DB && "$vornkeep" -join A.DB B.DB JOINED.DB; }
run_cat_both() { rm -f CAT.DB && cat A.DB B.DB >CAT.DB; }
run_show() { rm -f SHOWN.TXT && "$vornkeep" -show=0 A.DB SHOWN.TXT; }
run_cat_one() { rm -f CAT.DB && cat A.DB >CAT.DB; }
run_join_and_show() { run_join && run_show; }
run_cat_both_and_one() { run_cat_both && rm -f CAT1.DB && cat A.DB >CAT1.DB; }

echo "$count entries: listing $(stat -c %s LIST.TXT) bytes, databases $(stat -c %s A.DB) and $(stat -c %s B.DB) bytes, runs $runs"
echo "-- convert listing vs LC_ALL=C sort"
bench_compare "$runs" "vornkeep convert" run_convert "LC_ALL=C sort" run_sort
echo "(convert: limit 0.3)"
echo "-- join two databases vs cat of both"
bench_compare "$runs" "vornkeep -join" run_join "cat of both" run_cat_both
echo "-- show one database vs cat of it"
bench_compare "$runs" "vornkeep -show=0" run_show "cat of one" run_cat_one
echo "-- join and show vs cat of the inputs"
bench_compare "$runs" "vornkeep -join, -show=0" run_join_and_show "cat of the inputs" run_cat_both_and_one
rm -f OUT.DB JOINED.DB SHOWN.TXT
bench_bytes_read "vornkeep convert" "$(stat -c %s LIST.TXT)" "$vornkeep" LIST.TXT OUT.DB
bench_bytes_read "vornkeep -join" "$(($(stat -c %s A.DB) + $(stat -c %s B.DB)))" \
  "$vornkeep" -join A.DB B.DB JOINED.DB
bench_bytes_read "vornkeep -show=0" "$(stat -c %s A.DB)" "$vornkeep" -show=0 A.DB SHOWN.TXT
echo "(bytes read: limit 3 times the inputs)"
# The conversion must have made one record per entry, in checksum order.
test "$(stat -c %s OUT.DB)" -eq $((count * 35)) ||
  bench_fail "the conversion made $(stat -c %s OUT.DB) bytes, not $((count * 35))"
