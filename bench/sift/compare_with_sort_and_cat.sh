#!/bin/sh
# Times vornsift side by side with its peers, in one run, interleaved, and
# reports the best and the median of several runs:
#   sorting a two-line listing of 100,000 entries  vs  LC_ALL=C sort of the same file
#   joining two sorted listings of 100,000 entries vs  cat of both
# Usage: compare_with_sort_and_cat.sh path/to/vornsift [entries] [runs]
set -eu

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

now() { date +%s%N; }

# time_once NAME COMMAND...: runs the command once and appends its time in
# nanoseconds to the file of NAME.
time_once() {
  name=$1
  shift
  start=$(now)
  "$@"
  echo $(( $(now) - start )) >> "$work/times.$name"
}

# best NAME / median NAME: of the times of NAME.
best() { sort -n "$work/times.$1" | head -n 1; }
median() { sort -n "$work/times.$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

make_listing 1 > "$work/a.txt"
make_listing 2 > "$work/b.txt"
"$vornsift" "$work/a.txt" "$work/a.srt" >/dev/null || true
"$vornsift" "$work/b.txt" "$work/b.srt" >/dev/null || true

# vornsift ends with status 1 after a successful run. Every command writes a
# fresh file (removed before the clock starts), so none pays for truncating.
run_vornsift_sort() { "$vornsift" "$work/a.txt" "$work/out1.txt" >/dev/null || true; }
run_c_sort() { LC_ALL=C sort "$work/a.txt" > "$work/out2.txt"; }
run_vornsift_join() { "$vornsift" -join "$work/a.srt" "$work/b.srt" "$work/out3.txt" >/dev/null || true; }
run_cat() { cat "$work/a.srt" "$work/b.srt" > "$work/out4.txt"; }

i=0
while [ "$i" -lt "$runs" ]; do
  rm -f "$work"/out?.txt
  time_once sift_sort run_vornsift_sort
  time_once c_sort run_c_sort
  time_once sift_join run_vornsift_join
  time_once cat run_cat
  i=$((i + 1))
done

ms() { awk -v t="$1" 'BEGIN { printf "%.1f ms", t / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

report() {
  label=$1 ours=$2 peer=$3 peer_name=$4 limit=$5
  echo "$label best:   vornsift $(ms "$(best "$ours")")  $peer_name $(ms "$(best "$peer")")  ratio $(ratio "$(best "$ours")" "$(best "$peer")") (limit $limit)"
  echo "$label median: vornsift $(ms "$(median "$ours")")  $peer_name $(ms "$(median "$peer")")  ratio $(ratio "$(median "$ours")" "$(median "$peer")") (limit $limit)"
}

echo "listing: $entries two-line entries, $(wc -c < "$work/a.txt") bytes; $runs runs each, interleaved"
report "sort" sift_sort c_sort "LC_ALL=C sort" 3
report "join" sift_join cat "cat" 2
