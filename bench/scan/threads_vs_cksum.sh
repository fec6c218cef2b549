#!/usr/bin/env bash
# The scan on every core against one GNU cksum process given every file of
# the same tree, page cache warm, best and median of several alternating runs:
#
# - a mixed collection of about 2 GiB (SNES LoROM and HiROM with and without
#   copier header, Genesis SMD, MGD and BIN, Game Boy, Nintendo 64 of 8 to 64
#   MiB), `vornscan -f -l -r` with the default thread count and with
#   `-threads=1`;
# - 1 GiB of unknown files of 4 MiB each, `vornscan -f -l -ns`;
# - the peak memory of the mixed scan at 16 threads.
#
#   bench/scan/threads_vs_cksum.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/release) holds scan/vornscan and tools/makesample;
# WORK_DIR (default: a new folder under /tmp) keeps the generated trees between
# runs. RUNS=n sets the number of runs (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"

build=$(realpath "${1:-build/release}")
work=${2:-$(mktemp -d /tmp/vornbench.XXXXXX)}
runs=${RUNS:-5}
mixed=$work/mixed-large
unknown=$work/unknown-4mib

if [ ! -f "$mixed/.complete" ]; then
  echo "Generating $mixed ..."
  rm -rf "$mixed" "$work/samples"
  "$build/tools/makesample" "$work/samples" >/dev/null
  # Each sample image, its header where it was, grown to cartridge sizes by
  # bytes that differ from file to file.
  python3 - "$work/samples" "$mixed" <<'PY'
import os, random, sys
samples, top = sys.argv[1], sys.argv[2]
MiB = 1 << 20
kinds = [  # sample, sizes in MiB, files of each size
    ("snes/LOROM.SFC", [1, 2, 3, 4, 6], 12), ("snes/LOROM.SMC", [1, 2, 3, 4, 6], 12),
    ("snes/HIROM.SFC", [1, 2, 3, 4, 6], 12), ("snes/HIROM.SWC", [1, 2, 3, 4, 6], 12),
    ("genesis/GENSAMPL.SMD", [1, 2, 4], 18), ("genesis/GENSAMPL.MGD", [1, 2, 4], 18),
    ("genesis/GENSAMPL.BIN", [1, 2, 4], 18),
    ("gameboy/POCKET.GB", [1, 2], 35), ("gameboy/POCKETH.GB", [1, 2], 35),
    ("n64/N64SAMPL.V64", [8, 16, 32, 64], 6),
]
rng = random.Random(16)
fill = rng.randbytes(MiB)
n = 0
for sample, sizes, count in kinds:
    image = open(os.path.join(samples, sample), "rb").read()
    extra = len(image) % 1024  # a copier header stays in front
    base, ext = os.path.splitext(os.path.basename(sample))
    for size in sizes:
        for i in range(count):
            folder = os.path.join(top, "set%02d" % (n % 8))
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "%s%03d%s" % (base[:4], n, ext)), "wb") as f:
                f.write(image)
                left = size * MiB + extra - len(image)
                salt = n.to_bytes(4, "little")
                while left > 0:
                    piece = salt + fill[4:min(len(fill), left)]
                    f.write(piece[:left])
                    left -= len(piece[:left])
            n += 1
PY
  touch "$mixed/.complete"
fi
if [ ! -f "$unknown/.complete" ]; then
  echo "Generating $unknown ..."
  rm -rf "$unknown"
  # The first 0x10200 bytes of each file are zero, so that no file is taken
  # for a cartridge image by chance: all go through the unknown-file path.
  python3 - "$unknown" <<'PY'
import os, random, sys
top = sys.argv[1]
os.makedirs(top)
rng = random.Random(4)
body = rng.randbytes(4 << 20)
for i in range(256):
    with open(os.path.join(top, "U%03d.DAT" % i), "wb") as f:
        f.write(bytes(0x10200) + i.to_bytes(4, "little") + body[0x10204:])
PY
  touch "$unknown/.complete"
fi

mapfile -d '' mixed_files < <(find "$mixed" -type f ! -name .complete -print0 | sort -z)
mapfile -d '' unknown_files < <(find "$unknown" -type f ! -name .complete -print0 | sort -z)
echo "mixed: ${#mixed_files[@]} files, $(du -cb "${mixed_files[@]}" | tail -n 1 | cut -f1) bytes"
echo "unknown: ${#unknown_files[@]} files, $(du -cb "${unknown_files[@]}" | tail -n 1 | cut -f1) bytes"
echo "threads by default: $(nproc) processors here (at most 16 are used)"

scan_mixed() { "$build/scan/vornscan" -f -l -r "-dir=$mixed"; }
scan_mixed_one() { "$build/scan/vornscan" -threads=1 -f -l -r "-dir=$mixed"; }
cksum_mixed() { cksum "${mixed_files[@]}"; }
scan_unknown() { "$build/scan/vornscan" -f -l -ns "-dir=$unknown"; }
cksum_unknown() { cksum "${unknown_files[@]}"; }

# The listings must agree before any figure counts.
cmp <(scan_mixed) <(scan_mixed_one) || bench_fail "the mixed listings of all threads and one thread differ"

bench_compare "$runs" "vornscan mixed" scan_mixed "cksum mixed" cksum_mixed
bench_compare "$runs" "vornscan -threads=1 mixed" scan_mixed_one "cksum mixed" cksum_mixed
bench_compare "$runs" "vornscan unknown" scan_unknown "cksum unknown" cksum_unknown
bench_peak_kib "peak, mixed, -threads=16" "$build/scan/vornscan" -threads=16 -f -l -r "-dir=$mixed"
bench_peak_kib "peak, mixed, -threads=1" "$build/scan/vornscan" -threads=1 -f -l -r "-dir=$mixed"
