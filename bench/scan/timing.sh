# Shared by the scan benchmarks: wall-clock timing of a command with its
# output thrown away, and its peak memory.

# Nanoseconds that "$@" takes, output to /dev/null.
time_ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}

# Peak resident memory of "$@" in KiB.
peak_kib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}

# Runs the two commands (given as the names of two bash arrays) $runs times
# each, alternating, and prints the best time of each and their ratio.
compare_best() {
  local -n first=$1 second=$2
  local runs=$3 best_first=0 best_second=0 t i
  "${first[@]}" >/dev/null   # warm the page cache and the directory cache
  "${second[@]}" >/dev/null
  for ((i = 0; i < runs; i++)); do
    t=$(time_ns "${first[@]}")
    if ((best_first == 0 || t < best_first)); then best_first=$t; fi
    t=$(time_ns "${second[@]}")
    if ((best_second == 0 || t < best_second)); then best_second=$t; fi
  done
  printf '%-10s best of %d: %8.1f ms\n' "$4" "$runs" "$(echo "$best_first / 1000000" | bc -l)"
  printf '%-10s best of %d: %8.1f ms\n' "$5" "$runs" "$(echo "$best_second / 1000000" | bc -l)"
  printf 'ratio %s / %s: %.3f\n' "$4" "$5" "$(echo "$best_first / $best_second" | bc -l)"
}
