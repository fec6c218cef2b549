#!/usr/bin/env bash
# Scanning a collection of about 2,000 mixed cartridge images (every decoded
# family, split and copier-header forms, a few unknown files) with `vornscan -f`
# against one GNU cksum process given every file of the same tree; page cache
# warm, best and median of several alternating runs.
#
#   bench/ident/mixed_vs_cksum.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/release) holds scan/vornscan and tools/makesample;
# WORK_DIR (default: a new folder under /tmp) keeps the generated tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"

build=$(realpath "${1:-build/release}")
work=${2:-$(mktemp -d /tmp/vornbench.XXXXXX)}
runs=${RUNS:-5}
tree=$work/mixed

if [ ! -f "$tree/.complete" ]; then
  rm -rf "$tree"
  # Each sample collection holds 17 files; 118 of them make about 2,000.
  for i in $(seq -w 1 118); do "$build/tools/makesample" "$tree/set$i" >/dev/null; done
  touch "$tree/.complete"
fi

mapfile -d '' files < <(find "$tree" -type f ! -name .complete -print0 | sort -z)
echo "${#files[@]} files, $(du -cb "${files[@]}" | tail -n 1 | cut -f1) bytes"

run_scan() { "$build/scan/vornscan" -f -ns -r "-dir=$tree"; }
run_cksum() { cksum "${files[@]}"; }
bench_compare "$runs" vornscan run_scan cksum run_cksum
