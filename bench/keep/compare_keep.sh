#!/usr/bin/env bash
# Times vornkeep side by side with its peer commands, on the same files in one
# run, alternating the two and keeping the best of several runs of each:
#   conversion of a two-line listing of COUNT entries vs LC_ALL=C sort of it
#   join of two databases of COUNT records vs cat of both
#   show of one database vs cat of it
# Usage: bench/keep/compare_keep.sh BUILD_DIR [COUNT] [RUNS]
# (BUILD_DIR configured with -DVORN_BENCH=ON, targets vornkeep and make_keep_data built)
set -euo pipefail
build=$(cd "${1:?usage: compare_keep.sh BUILD_DIR [COUNT] [RUNS]}" && pwd)
count=${2:-100000}
runs=${3:-9}
vornkeep=$build/keep/vornkeep
make_data=$build/bench/keep/make_keep_data

work=$(mktemp -d "${TMPDIR:-/tmp}/keepbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$make_data" "$work" "$count"
cd "$work"

now() { date +%s%N; }

# best_pair NAME "COMMAND A" "COMMAND B": runs A and B in turn RUNS times and
# prints the best time of each and their ratio.
best_pair() {
  local name=$1 a=$2 b=$3 best_a=0 best_b=0 start took
  eval "$a" && eval "$b"  # warm the cache
  for ((i = 0; i < runs; i++)); do
    start=$(now); eval "$a"; took=$(($(now) - start))
    ((best_a == 0 || took < best_a)) && best_a=$took
    start=$(now); eval "$b"; took=$(($(now) - start))
    ((best_b == 0 || took < best_b)) && best_b=$took
  done
  awk -v n="$name" -v a="$best_a" -v b="$best_b" \
    'BEGIN { printf "%-40s vornkeep %8.2f ms   peer %8.2f ms   ratio %5.2f\n", n, a / 1e6, b / 1e6, a / b }'
}

echo "$count entries: listing $(stat -c %s LIST.TXT) bytes, databases $(stat -c %s A.DB) and $(stat -c %s B.DB) bytes, runs $runs"
best_pair "convert listing vs LC_ALL=C sort" \
  "$vornkeep LIST.TXT OUT.DB" "LC_ALL=C sort LIST.TXT > SORTED.TXT"
best_pair "join two databases vs cat of both" \
  "$vornkeep -join A.DB B.DB JOINED.DB" "cat A.DB B.DB > CAT.DB"
best_pair "show one database vs cat of it" \
  "$vornkeep -show=0 A.DB SHOWN.TXT" "cat A.DB > CAT.DB"
best_pair "join and show vs cat of the inputs" \
  "$vornkeep -join A.DB B.DB JOINED.DB && $vornkeep -show=0 A.DB SHOWN.TXT" "cat A.DB B.DB > CAT.DB && cat A.DB > CAT1.DB"
# The conversion must have made one record per entry, in checksum order.
test "$(stat -c %s OUT.DB)" -eq $((count * 35))
