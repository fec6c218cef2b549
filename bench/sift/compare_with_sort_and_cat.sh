#!/usr/bin/env bash
# Times vornsift side by side with its peers, in one run, alternating, and
# reports the best and the median of several runs:
#   sorting a two-line listing of ENTRIES entries  vs  LC_ALL=C sort of the same file
#   joining two sorted listings of ENTRIES entries vs  cat of both
# and the bytes each vornsift run reads, against the size of its inputs.
# Usage: compare_with_sort_and_cat.sh path/to/vornsift [entries] [runs]
# (for example 1000000 and 3000000 entries; under `taskset -c 0,1` both sides
# run on two processors)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
# shellcheck source=bench/bytes_read.sh
. "$here/../bytes_read.sh"

vornsift=${1:?usage: $0 path/to/vornsift [entries] [runs]}
entries=${2:-100000}
runs=${3:-9}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornsift-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# A two-line listing in the columns vornscan writes, with random titles.
make_listing() {
  awk -v seed="$1" -v count="$entries" 'BEGIN {
    srand(seed)
    split("SNES SGEN GB   N64  UNKN", types, " ")
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ      "
    for (i = 1; i <= count; i++) {
      title = ""
      n = 6 + int(rand() * 24)
      for (j = 0; j < n; j++) title = title substr(letters, 1 + int(rand() * 32), 1)
      type = types[1 + int(rand() * 5)]
      name = sprintf("G%07d.BIN", i)
      printf "%-12.12s  %8d %02d-%02d-%02d  [%-4.4s/16/USA] [%-30.30s]\r\n", \
        name, 1048576, 1 + i % 28, 1 + i % 12, 97, type, title
      printf "[%-20.20s] [   /   /   /   /   ]   [Checksum=0x%08X           ]\r\n", \
        "Maker", int(rand() * 4294967295)
    }
    printf "\r\nExamined %d files along with 0 files in 0 archives\r\n", count
  }'
}

make_listing 1 > "$work/a.txt"
make_listing 2 > "$work/b.txt"
# A run counts when it ends with status 0 and has written its output file.
# Every command first removes the file it writes, so each pays the same for
# that.
sift() {  # sift OUTPUT ARGUMENT...
  local output=$1
  shift
  rm -f "$output"
  "$vornsift" "$@" "$output" && [ -s "$output" ]
}
sift "$work/a.srt" "$work/a.txt" >/dev/null || bench_fail "vornsift could not sort a.txt"
sift "$work/b.srt" "$work/b.txt" >/dev/null || bench_fail "vornsift could not sort b.txt"

run_vornsift_sort() { sift "$work/out1.txt" "$work/a.txt"; }
run_c_sort() { rm -f "$work/out2.txt" && LC_ALL=C sort "$work/a.txt" >"$work/out2.txt"; }
run_vornsift_join() { sift "$work/out3.txt" -join "$work/a.srt" "$work/b.srt"; }
run_cat() { rm -f "$work/out4.txt" && cat "$work/a.srt" "$work/b.srt" >"$work/out4.txt"; }

size_a=$(stat -c %s "$work/a.txt")
size_srt=$(($(stat -c %s "$work/a.srt") + $(stat -c %s "$work/b.srt")))
echo "listing: $entries two-line entries, $size_a bytes; $runs runs each, alternating"
bench_compare "$runs" "vornsift sort" run_vornsift_sort "LC_ALL=C sort" run_c_sort
echo "(sort: limit 0.3)"
bench_compare "$runs" "vornsift -join" run_vornsift_join "cat" run_cat
echo "(join: limit 2)"
rm -f "$work/out1.txt" "$work/out3.txt"
bench_bytes_read "vornsift sort" "$size_a" "$vornsift" "$work/a.txt" "$work/out1.txt"
bench_bytes_read "vornsift -join" "$size_srt" "$vornsift" -join "$work/a.srt" "$work/b.srt" "$work/out3.txt"
echo "(bytes read: limit 3 times the inputs)"
