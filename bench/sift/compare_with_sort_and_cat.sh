#!/bin/sh
# Times vornsift side by side with its peers, in one run, best of several:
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

# best_of NAME COMMAND...: runs the command once, keeps the fastest time in
# nanoseconds in the variable best_NAME.
time_once() {
  name=$1
  shift
  start=$(now)
  "$@"
  took=$(( $(now) - start ))
  eval "current=\${best_$name:-}"
  if [ -z "$current" ] || [ "$took" -lt "$current" ]; then
    eval "best_$name=$took"
  fi
}

make_listing 1 > "$work/a.txt"
make_listing 2 > "$work/b.txt"
"$vornsift" "$work/a.txt" "$work/a.srt" >/dev/null || true
"$vornsift" "$work/b.txt" "$work/b.srt" >/dev/null || true

run_vornsift_sort() { "$vornsift" "$work/a.txt" "$work/out1.txt" >/dev/null || true; }
run_c_sort() { LC_ALL=C sort "$work/a.txt" > "$work/out2.txt"; }
run_vornsift_join() { "$vornsift" -join "$work/a.srt" "$work/b.srt" "$work/out3.txt" >/dev/null || true; }
run_cat() { cat "$work/a.srt" "$work/b.srt" > "$work/out4.txt"; }

i=0
while [ "$i" -lt "$runs" ]; do
  time_once sift_sort run_vornsift_sort
  time_once c_sort run_c_sort
  time_once sift_join run_vornsift_join
  time_once cat run_cat
  i=$((i + 1))
done

ms() { awk -v t="$1" 'BEGIN { printf "%.1f ms", t / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "listing: $entries two-line entries, $(wc -c < "$work/a.txt") bytes; best of $runs runs"
echo "sort:  vornsift $(ms "$best_sift_sort")  LC_ALL=C sort $(ms "$best_c_sort")  ratio $(ratio "$best_sift_sort" "$best_c_sort") (limit 3)"
echo "join:  vornsift $(ms "$best_sift_join")  cat $(ms "$best_cat")  ratio $(ratio "$best_sift_join" "$best_cat") (limit 2)"
