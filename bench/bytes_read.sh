# shellcheck shell=bash
# The bytes a program reads of its inputs, for the benchmark scripts (bash;
# source it after timing.sh). One run under strace counts what every read,
# pread64, readv and preadv call returned, and the bytes of every file the
# program viewed whole (a read-only mapping filled at once, MAP_POPULATE):
# each page of such a view is read from the file once.
#
#   bench_bytes_read LABEL INPUT_BYTES PROGRAM ARGUMENT...
#       prints the bytes read, the bytes viewed, and their sum as a multiple
#       of INPUT_BYTES (the size of the program's inputs)

bench_bytes_read() {
  local label=$1 input_bytes=$2 log status=0
  shift 2
  command -v strace >/dev/null || bench_fail "bench_bytes_read needs strace"
  log=$(mktemp "${TMPDIR:-/tmp}/vorn-bench.XXXXXX")
  strace -f -s 0 -e trace=read,pread64,readv,preadv,mmap -o "$log" "$@" >/dev/null 2>&1 || status=$?
  if ((status != 0)); then
    rm -f "$log"
    bench_fail "$label: $1 ended with status $status while its reads were counted"
  fi
  awk -v label="$label" -v inputs="$input_bytes" '
    /^[0-9]+ +(read|pread64|readv|preadv)\(/ && match($0, /= [0-9]+$/) {
      read += substr($0, RSTART + 2)
    }
    /^[0-9]+ +mmap\(/ && /MAP_POPULATE/ {
      split($0, part, ", ")
      viewed += part[2]
    }
    END {
      printf "%-28s read %.0f bytes, viewed %.0f bytes: %.2f times its inputs (%.0f bytes)\n",
        label, read, viewed, (read + viewed) / inputs, inputs
    }' "$log"
  rm -f "$log"
}
