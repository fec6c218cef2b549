#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs every one of them for a given time.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS defaults to 60 per target; without TARGET every target runs, one
# after the other. FUZZ_WORKERS (default 1) runs that many processes per
# target in parallel. A target's dictionary, fuzz/<target>.dict, is used when
# there is one. The committed seeds in fuzz/corpus/<target> are read,
# never written: what the runs find is kept in build/fuzz-clang/corpus/<target>, and
# a crashing input in build/fuzz-clang/artifacts/<target>/. Ends with status 1 when
# any target found a crash or a broken property.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(image scan_options keep sift diff lookup archive member_list inflate dat_xml dat_text)
fi
workers=${FUZZ_WORKERS:-1}
build="$top/build/fuzz-clang"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_FUZZ=ON -DVORN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

# The targets make their files in a private folder under TMPDIR (a memory file
# system keeps that quick), which goes when the run ends.
base=${TMPDIR:-/tmp}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
scratch=$(mktemp -d "$base/vorn-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

# With several workers each one logs into its private folder: keep the logs.
collect_logs() {
  find "$scratch" -name 'fuzz-*.log' -exec sh -c 'cat "$@"' sh {} + >> "$build/fuzz_$target.log" 2>/dev/null || true
  rm -rf "${scratch:?}"/*
}

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  rm -f "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*
  echo "== fuzz_$target for ${seconds}s"
  parallel=()
  if [ "$workers" -gt 1 ]; then parallel=(-workers="$workers" -jobs="$workers"); fi
  dictionary=()
  if [ -f "$top/fuzz/$target.dict" ]; then dictionary=(-dict="$top/fuzz/$target.dict"); fi
  if ! (cd "$artifacts" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" \
          -max_len=4096 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
          -artifact_prefix="$artifacts/" "${parallel[@]}" "${dictionary[@]}" \
          "$corpus" "$top/fuzz/corpus/$target" > "$build/fuzz_$target.log" 2>&1) ||
     # Workers report their crashes by the inputs they leave.
     compgen -G "$artifacts/crash-*" >/dev/null || compgen -G "$artifacts/leak-*" >/dev/null ||
     compgen -G "$artifacts/timeout-*" >/dev/null || compgen -G "$artifacts/oom-*" >/dev/null; then
    collect_logs
    echo "fuzz_$target FAILED: see $build/fuzz_$target.log and $artifacts/"
    tail -n 30 "$build/fuzz_$target.log"
    status=1
  else
    collect_logs
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|cov:" "$build/fuzz_$target.log" | tail -n 3 || true
  fi
done
exit $status
