#!/usr/bin/env bash
# Checksumming a collection: `vornscan -f -l -ns -r` over a generated tree of
# unknown files (1 to 8 MiB each, at least 1 GiB in all) against one GNU cksum
# process given every file of the same tree; page cache warm, best and median
# of several alternating runs. Also the peak memory of vornscan here and over a
# tree of the same number of small files, which must be about the same.
#
#   bench/scan/checksum_vs_cksum.sh [VORNSCAN] [WORK_DIR]
#
# VORNSCAN defaults to build/release/scan/vornscan; WORK_DIR (default: a new
# folder under /tmp) keeps the generated trees between runs. RUNS=n sets the
# number of runs (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"

vornscan=$(realpath "${1:-build/release/scan/vornscan}")
work=${2:-$(mktemp -d /tmp/vornbench.XXXXXX)}
runs=${RUNS:-5}
tree=$work/unknown-large
small=$work/unknown-small

if [ ! -f "$tree/.complete" ]; then
  echo "Generating $tree ..."
  rm -rf "$tree" "$small"
  # The first 0x10200 bytes of each file are zero, so that no file is taken
  # for a cartridge image by chance: all go through the unknown-file path.
  python3 - "$tree" "$small" <<'PY'
import os, random, sys
tree, small = sys.argv[1], sys.argv[2]
rng = random.Random(1997)
total, n = 0, 0
while total < (1 << 30):
    size = rng.randint(1 << 20, 8 << 20)
    folder = os.path.join(tree, "set%02d" % (n % 8))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "IMAGE%04d.BIN" % n), "wb") as f:
        f.write(bytes(0x10200))
        f.write(os.urandom(size - 0x10200))
    total += size
    n += 1
for i in range(n):
    folder = os.path.join(small, "set%02d" % (i % 8))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "IMAGE%04d.BIN" % i), "wb") as f:
        f.write(bytes(1000))
PY
  touch "$tree/.complete"
fi

mapfile -d '' files < <(find "$tree" -type f -name '*.BIN' -print0 | sort -z)
echo "${#files[@]} files, $(du -cb "${files[@]}" | tail -n 1 | cut -f1) bytes"

scan=("$vornscan" -f -l -ns -r "-dir=$tree")
run_scan() { "${scan[@]}"; }
run_cksum() { cksum "${files[@]}"; }
bench_compare "$runs" vornscan run_scan cksum run_cksum
# What the walk, the detector and the listing cost without the checksum.
run_walk_only() { "$vornscan" -l -ns -r "-dir=$tree"; }
bench_repeat "$runs" "vornscan without -f" run_walk_only

bench_peak_kib "vornscan peak memory, large files" "${scan[@]}"
bench_peak_kib "vornscan peak memory, same count of 1000-byte files" \
  "$vornscan" -f -l -ns -r "-dir=$small"
