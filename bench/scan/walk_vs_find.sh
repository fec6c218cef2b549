#!/usr/bin/env bash
# Walking a large tree: `vornscan -ns -r` over a generated tree of 100,000
# small files (100 folders of 1000) against
# `find TREE -type f -printf '%s %TD %p\n'`; directory cache warm, best and
# median of several alternating runs. Also vornscan's peak memory over that
# tree.
#
#   bench/scan/walk_vs_find.sh [VORNSCAN] [WORK_DIR]
#
# VORNSCAN defaults to build/release/scan/vornscan; WORK_DIR (default: a new
# folder under /tmp) keeps the generated tree between runs. RUNS=n sets the
# number of runs (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"

vornscan=$(realpath "${1:-build/release/scan/vornscan}")
work=${2:-$(mktemp -d /tmp/vornbench.XXXXXX)}
runs=${RUNS:-5}
tree=$work/small-files

if [ ! -f "$tree/.complete" ]; then
  echo "Generating $tree ..."
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys
tree = sys.argv[1]
rng = random.Random(2001)
for d in range(100):
    folder = os.path.join(tree, "folder%03d" % d)
    os.makedirs(folder)
    for i in range(1000):
        with open(os.path.join(folder, "Game %05d (v1.%d).bin" % (d * 1000 + i, i % 10)), "wb") as f:
            f.write(rng.randbytes(rng.randint(16, 4096)))
PY
  touch "$tree/.complete"
fi
echo "$(find "$tree" -type f -name '*.bin' | wc -l) files"

scan=("$vornscan" -ns -r "-dir=$tree")
run_scan() { "${scan[@]}"; }
run_find() { find "$tree" -type f -printf '%s %TD %p\n'; }
bench_compare "$runs" vornscan run_scan find run_find

bench_peak_kib "vornscan peak memory" "${scan[@]}"
