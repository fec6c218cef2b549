#!/usr/bin/env bash
# vorndiff against `LC_ALL=C sort` over the two listing files, side by side in
# one run, alternating: for each size N (default 1000000 and 3000000), two
# collections of N two-line entries (half the checksums shared), and one
# collection against a database of N records. Best and median of 5 runs each
# (RUNS=n sets the number). Then the bytes each run reads: what read and pread
# bring (counted by strace), and for vorndiff also the two listings, which it
# takes whole into a read-only view each (once), against the size of its
# inputs.
# Usage: bench/diff/compare.sh BUILD_DIR [N...]   (configured with -DVORN_BENCH=ON)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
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
  bench_expect 0 "$build/diff/vorndiff" "$@" "$output" && [ -s "$output" ]
}
run_sort() { rm -f sorted.txt && LC_ALL=C sort ONE.TXT TWO.TXT -o sorted.txt; }
run_two() { diff_into DIFF.TXT ONE.DAT TWO.DAT; }
run_db() { diff_into MISSING.TXT -dbfile=ALL.DB ONE.DAT; }

# bytes_read COMMAND...: the bytes that read and pread calls of the command bring.
bytes_read() {
  strace -f -qq -e trace=read,pread64 -o strace.log "$@" >/dev/null
  awk '$NF ~ /^[0-9]+$/ { sum += $NF } END { printf "%.0f", sum }' strace.log
}
size_of() { stat -c %s "$@" | awk '{ s += $1 } END { printf "%.0f", s }'; }
report_bytes() {  # LABEL READ INPUT
  awk -v l="$1" -v r="$2" -v i="$3" \
    'BEGIN { printf "%-28s reads %12.0f bytes of %12.0f input bytes: %.2f x\n", l, r, i, r / i }'
}

for n in "${sizes[@]}"; do
  rm -f ./*.TXT ./*.DAT ALL.DB
  "$build/bench/diff/bench_diff_make_collections" "$n" >/dev/null ||
    bench_fail "the collections could not be made"
  echo "== $n entries per collection"
  bench_compare "$runs" "vorndiff two collections" run_two "LC_ALL=C sort of both" run_sort
  bench_compare "$runs" "vorndiff against database" run_db "LC_ALL=C sort of both" run_sort

  if command -v strace >/dev/null; then
    rm -f DIFF.TXT MISSING.TXT sorted.txt
    two=$(bytes_read "$build/diff/vorndiff" ONE.DAT TWO.DAT DIFF.TXT)
    viewed=$(size_of ONE.TXT TWO.TXT)
    report_bytes "vorndiff two collections" $((two + viewed)) "$(size_of ONE.DAT TWO.DAT ONE.TXT TWO.TXT)"
    db=$(bytes_read "$build/diff/vorndiff" -dbfile=ALL.DB ONE.DAT MISSING.TXT)
    report_bytes "vorndiff against database" "$db" "$(size_of ALL.DB ONE.DAT)"
    sorted=$(bytes_read env LC_ALL=C sort ONE.TXT TWO.TXT -o sorted.txt)
    report_bytes "LC_ALL=C sort of both" "$sorted" "$(size_of ONE.TXT TWO.TXT)"
  fi
done
