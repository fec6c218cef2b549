# shellcheck shell=bash
# Timing for the benchmark scripts (bash; source it). Every figure comes from
# runs of a program and its peer alternating A B A B in one run, and is
# reported as the best and the median of those runs.
#
# A command is one word: a shell function or a program, run without arguments
# and with its standard output thrown away. A command that ends with a status
# other than 0 is a failure: the script says which command failed, shows what
# it printed, and exits with status 1, so that a broken run never passes for a
# fast one. A program whose output file must be checked as well is wrapped in
# a function that runs it and then checks the file. A function's status is
# that of its last command, and `set -e` does not reach inside it here: chain
# its steps with && (or end each with `|| return`).
#
#   bench_compare RUNS LABEL_A COMMAND_A LABEL_B COMMAND_B
#       one warm-up run of each, then RUNS runs of A and B in turn, and the
#       report of both and of their ratio
#   bench_repeat RUNS LABEL COMMAND
#       one warm-up run, then RUNS runs, and the report of that one command
#   bench_ratio LABEL_A LABEL_B
#       the ratio of A's times to B's (best and median), both timed before
#   bench_peak_kib LABEL PROGRAM ARGUMENT...
#       prints the label and the peak resident memory of one run of the
#       program in KiB
#   bench_fail MESSAGE
#       says that the benchmark failed, and why, and exits with status 1

declare -gA bench_times=()  # label -> microseconds of each run, space-separated

bench_fail() {
  echo "BENCHMARK FAILED: $*"
  exit 1
}


# bench_warm LABEL COMMAND: runs the command once, untimed, keeping what it
# prints; on failure shows the last lines of it.
bench_warm() {
  local label=$1 command=$2 status=0 out
  out=$(mktemp "${TMPDIR:-/tmp}/vorn-bench.XXXXXX")
  "$command" >"$out" 2>&1 || status=$?
  if ((status != 0)); then
    echo "BENCHMARK FAILED: $label ($command) ended with status $status; it printed:"
    tail -n 20 "$out" | sed 's/^/  | /'
    rm -f "$out"
    exit 1
  fi
  rm -f "$out"
}

# bench_time LABEL COMMAND: one timed run, added to the label's times.
# Standard error is kept, to show on a failure (the suite's programs print
# their messages to standard output: the warm-up run shows those).
bench_time() {
  local label=$1 command=$2 status=0 start end err
  err=$(mktemp "${TMPDIR:-/tmp}/vorn-bench.XXXXXX")
  start=${EPOCHREALTIME/./}  # microseconds, read without starting a process
  "$command" >/dev/null 2>"$err" || status=$?
  end=${EPOCHREALTIME/./}
  if ((status != 0)); then
    echo "BENCHMARK FAILED: $label ($command) ended with status $status in a timed run"
    tail -n 20 "$err" | sed 's/^/  | /'
    rm -f "$err"
    exit 1
  fi
  rm -f "$err"
  bench_times[$label]+="$((10#$end - 10#$start)) "
}

# bench_stat LABEL best|median: in microseconds.
bench_stat() {
  # shellcheck disable=SC2086
  printf '%s\n' ${bench_times[$1]} | sort -n | awk -v what="$2" '
    { t[NR] = $1 }
    END {
      if (what == "best") print t[1]
      else if (NR % 2) print t[(NR + 1) / 2]
      else print int((t[NR / 2] + t[NR / 2 + 1]) / 2)
    }'
}

bench_report_line() {
  local label=$1 runs
  # shellcheck disable=SC2086
  runs=$(printf '%s\n' ${bench_times[$label]} | wc -l)
  awk -v l="$label" -v b="$(bench_stat "$label" best)" -v m="$(bench_stat "$label" median)" \
    -v n="$runs" 'BEGIN { printf "%-28s best %10.1f ms   median %10.1f ms   (%d runs)\n", l, b / 1e3, m / 1e3, n }'
}

bench_repeat() {
  local runs=$1 label=$2 command=$3 i
  bench_times[$label]=""
  bench_warm "$label" "$command"
  for ((i = 0; i < runs; i++)); do bench_time "$label" "$command"; done
  bench_report_line "$label"
}

bench_compare() {
  local runs=$1 label_a=$2 command_a=$3 label_b=$4 command_b=$5 i
  bench_times[$label_a]=""
  bench_times[$label_b]=""
  bench_warm "$label_a" "$command_a"  # also warms the page and directory caches
  bench_warm "$label_b" "$command_b"
  for ((i = 0; i < runs; i++)); do
    bench_time "$label_a" "$command_a"
    bench_time "$label_b" "$command_b"
  done
  bench_report_line "$label_a"
  bench_report_line "$label_b"
  bench_ratio "$label_a" "$label_b"
}

bench_ratio() {
  local a=$1 b=$2
  awk -v a="$a" -v b="$b" -v ab="$(bench_stat "$a" best)" -v bb="$(bench_stat "$b" best)" \
    -v am="$(bench_stat "$a" median)" -v bm="$(bench_stat "$b" median)" \
    'BEGIN { printf "ratio %s / %s: best %.3f   median %.3f\n", a, b, ab / bb, am / bm }'
}

bench_peak_kib() {
  local label=$1 status=0 peak
  shift
  peak=$(mktemp "${TMPDIR:-/tmp}/vorn-bench.XXXXXX")
  /usr/bin/time -f %M -o "$peak" "$@" >/dev/null 2>&1 || status=$?
  if ((status != 0)); then
    rm -f "$peak"
    bench_fail "$label: $1 ended with status $status while its memory was measured"
  fi
  echo "$label: $(tail -n 1 "$peak") KiB"
  rm -f "$peak"
}
